// Construction of the grid: flags, the 23 actions, context-menu policies,
// shortcut objects, the grid's own connections; the flag getters' partners
// (shortcut switches) and the resize override.
#include "sheetgrid/clevertablewidget.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>

#include "sheetgrid/debuglines.h"
#include "sheetgrid/gridcommands.h"
#include "sheetgrid/slotguard.h"

CleverTableWidget::CleverTableWidget(QWidget* parent, int rowCount, int columnCount, bool editable_,
                                     bool shortcut_, bool infinite_)
    : QTableWidget(rowCount, columnCount, parent),
      editable(editable_),
      infinite(infinite_),
      shortcut(shortcut_) {
  // The 23 actions in the table's order, each with its key sequence; their
  // commands are connected by connect_editing_commands.
  for (const trelvo::GridCommand& c : trelvo::grid_commands()) {
    auto* action = new QAction(tr(c.text), this);
    if (c.key.text) action->setShortcut(QKeySequence(QString::fromLatin1(c.key.text)));
    // Stores the new action in the member that the table entry names through its
    // pointer-to-member, so the table alone decides which of the 23 action fields each entry
    // fills.
    this->*c.action = action;
  }

  // Context menus of the grid and both headers.
  setContextMenuPolicy(Qt::CustomContextMenu);
  hh = horizontalHeader();
  hh->setContextMenuPolicy(Qt::CustomContextMenu);
  // No column (row) is picked until a header's context menu selects one.
  selected_col.reset();
  vh = verticalHeader();
  vh->setContextMenuPolicy(Qt::CustomContextMenu);
  selected_row.reset();

  // An editable grid keeps Qt's default edit triggers here.
  if (!editable) setEditTriggers(QAbstractItemView::NoEditTriggers);

  // Must be false before enable_shortcut runs, so that its first call creates the shortcut objects
  // instead of enabling null pointers.
  shortcut_init = false;
  if (shortcut) enable_shortcut();

  max_content_row = 0;
  max_content_col = 0;
  // Before any other receiver of cellChanged reads the cells.
  watch_filled_extent();
  // Connected after watch_filled_extent, so the filled extent already covers a written cell when
  // this handler replaces its plain item.
  connect(this, &QTableWidget::cellChanged, this, &CleverTableWidget::_cell_change_);
  // Empty lists, not nullopt: this marks "no selection change yet" as the header describes.
  whole_rows = QList<int>{};
  whole_cols = QList<int>{};
  selected_corner_cols = QList<int>{};
  selected_corner_rows = QList<int>{};
  connect(this, &QTableWidget::itemSelectionChanged, this,
          &CleverTableWidget::_item_selection_changed);
  connect(this, &QTableWidget::cellDoubleClicked, this,
          &CleverTableWidget::_cell_double_clicked_);
  connect_editing_commands();
  watch_titles();
  watch_content();
}

CleverTableWidget::~CleverTableWidget() {
  // Items are deleted by the base class; nothing may react to their removal.
  disconnect(this, nullptr, this, nullptr);
  disconnect(model(), nullptr, this, nullptr);
  for (QLineEdit* editor : findChildren<QLineEdit*>()) disconnect(editor, nullptr, this, nullptr);
  // The scroll-handler pairs that enable_infinite added, each pair cut.
  for (const auto& [h, v] : scroll_connections_) {
    disconnect(h);
    disconnect(v);
  }
}

QShortcut* CleverTableWidget::initial_shortcut(const QString& key, std::function<void()> func,
                                               Qt::ShortcutContext context) {
  auto* sc = new QShortcut(QKeySequence(key), this);
  if (func) {
    // Captures the key so that guard_slot reports a failure under it; an empty func leaves the
    // shortcut with nothing connected.
    connect(sc, &QShortcut::activated, this, [key, func = std::move(func)] {
      trelvo::guard_slot(key.toUtf8().constData(), func);
    });
  }
  sc->setContext(context);
  return sc;
}

void CleverTableWidget::enable_shortcut() {
  if (!shortcut) shortcut = true;
  if (!shortcut_init) {
    for (const trelvo::GridCommand* c : trelvo::keyed_grid_commands()) {
      const QString key = QString::fromLatin1(c->key.text);
      // shortcut_command gives an empty function for a key it does not know, and such a shortcut
      // then does nothing.
      this->*c->key.object = initial_shortcut(key, shortcut_command(key));
    }
    shortcut_init = true;
  } else {
    // Later calls only re-enable the existing objects, so the shortcuts are never created or
    // connected twice.
    for (const trelvo::GridCommand* c : trelvo::keyed_grid_commands())
      (this->*c->key.object)->setEnabled(true);
  }
}

void CleverTableWidget::disable_shortcut() {
  if (shortcut) shortcut = false;
  if (shortcut_init) {
    for (const trelvo::GridCommand* c : trelvo::keyed_grid_commands())
      (this->*c->key.object)->setEnabled(false);
  }
}

void CleverTableWidget::resizeEvent(QResizeEvent* event) {
  trelvo::guard_slot("resizeEvent", [this] {
    if (!infinite) return;
    // Inside a bulk, the refit waits for the outermost endBulk, which refits once.
    if (bulk_depth_ > 0)
      fill_pending_ = true;
    else
      _fill_visible_area();
  });
  // Qt's own handling runs after the visible area has been filled.
  QTableWidget::resizeEvent(event);
}

void CleverTableWidget::keyboardSearch(const QString& search) {
  if (!editable) QTableWidget::keyboardSearch(search);
}
