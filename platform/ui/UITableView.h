#pragma once

#include "platform/ui/UIDelegateReference.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITableViewHeaderFooterView.h"
#include "platform/ui/UITableViewLayout.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UITableView;

struct NSIndexPath {
    long section { 0 };
    long row { 0 };
    static NSIndexPath indexPathForRow(long row, long section) { return { section, row }; }
    bool operator==(const NSIndexPath&) const = default;
    auto operator<=>(const NSIndexPath&) const = default;
};

enum class UITableViewScrollPosition {
    None,
    Top,
    Middle,
    Bottom
};

// The table's questions to its owner, named by the selector rule (tableView:cellForRowAtIndexPath:
// is cellForRowAtIndexPath(tableView, indexPath)).
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual long numberOfRowsInSection(UITableView*, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) = 0;
    // No title: the section has no header text.
    virtual std::optional<std::string> titleForHeaderInSection(UITableView*, long) { return std::nullopt; }
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(UITableView*, NSIndexPath) { }
    // A negative height means the table's own rowHeight.
    virtual double heightForRowAtIndexPath(UITableView*, NSIndexPath) { return -1; }
};

// A scrolling list of rows in sections. It asks its data source for the sections, rows and
// heights on reloadData (and on its first layout). A table of a hundred rows or fewer makes every
// row's cell then; a longer one makes the cells of the rows on screen only, as they come into
// view, so that a cell off screen is nullptr. It scrolls by moving its bounds' origin. The
// content starts below any bar that covers the table's top (adjusted inset).
// A tap on a row selects it: the delegate hears didSelectRowAtIndexPath.
class UITableView : public UIView {
public:
    // initWithFrame:style:
    explicit UITableView(CGRect frame = {}, UITableViewStyle = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return m_style; }

    // The owner is held weakly when it is an object owned by a shared_ptr (as UIKit holds
    // delegates weakly), otherwise unretained.
    void setDataSource(UITableViewDataSource*);
    void setDelegate(UITableViewDelegate*);
    UITableViewDataSource* dataSource() const;
    UITableViewDelegate* delegate() const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }

    // registerClass:forCellReuseIdentifier: with a cell class made as initWithStyle:Default.
    template <class Cell> void registerClass(const std::string& identifier)
    {
        registerCellFactory(identifier, [](const std::string& reuseIdentifier) { return std::make_shared<Cell>(UITableViewCellStyle::Default, reuseIdentifier); });
    }
    void registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewCell>(const std::string&)>);
    // A cell from the reuse pool, else a new one of the registered class, else nullptr.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    void reloadData();

    long numberOfSections();
    long numberOfRowsInSection(long section);
    // The cell shown for the row, or nullptr.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell*);
    // The row under a point of the table's own coordinates (content coordinates).
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint);
    std::shared_ptr<UITableViewHeaderFooterView> headerViewForSection(long section);
    std::optional<std::string> headerTitleForSection(long section);
    // In content coordinates.
    CGRect rectForRowAtIndexPath(NSIndexPath);
    CGRect rectForHeaderInSection(long section);
    // The cells that lie at least partly inside the bounds, top to bottom.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();

    void selectRowAtIndexPath(std::optional<NSIndexPath>, bool animated);
    void deselectRowAtIndexPath(NSIndexPath, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return m_selected; }

    // Scrolling.
    CGSize contentSize();
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint, bool animated = false);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets);
    // The content inset plus the part of the table that bars cover.
    UIEdgeInsets adjustedContentInset() const;
    void scrollToRowAtIndexPath(NSIndexPath, UITableViewScrollPosition, bool animated);

    void touchesBegan(const UITouchSet&, const UIEvent*) override;
    void touchesMoved(const UITouchSet&, const UIEvent*) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override;

protected:
    void layoutSubviews() override;

private:
    void loadIfNeeded();
    void layoutContent();
    std::shared_ptr<UITableViewCell> makeCell(NSIndexPath);
    void enqueueCell(const std::shared_ptr<UITableViewCell>&);
    void placeCell(UITableViewCell&, CGRect frame, bool first, bool last);
    // Makes the cells of the rows that came on screen and takes back those that left it.
    void tileCells();
    void updateAdjustedInset();
    double minOffsetY() const;
    double maxOffsetY();

    struct Section {
        std::optional<std::string> title;
        std::shared_ptr<UITableViewHeaderFooterView> header;
        // One per row; nullptr for a row off screen in a table that makes only those on screen.
        std::vector<std::shared_ptr<UITableViewCell>> cells;
        std::vector<double> rowHeights;
    };

    UITableViewStyle m_style;
    UIDelegateReference<UITableViewDataSource> m_dataSource;
    UIDelegateReference<UITableViewDelegate> m_delegate;
    std::map<std::string, std::function<std::shared_ptr<UITableViewCell>(const std::string&)>> m_cellFactories;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> m_reusePool;
    std::vector<Section> m_sections;
    UITableViewGeometry m_geometry;
    std::optional<NSIndexPath> m_selected;
    UIEdgeInsets m_contentInset;
    double m_adjustedTop { 0 };
    double m_rowHeight { UITableViewCell::defaultHeight };
    CGPoint m_touchStart;
    CGPoint m_offsetAtTouchStart;
    bool m_loaded { false };
    bool m_reloading { false };
    bool m_dragging { false };
    bool m_cellsOnScreenOnly { false };
    bool m_tiling { false };
};
