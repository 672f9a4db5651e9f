/*
 * Builds and scrolls the table. reloadData asks the data source for counts, titles and cells and
 * the delegate for heights, and fills m_sections. layoutContent turns those titles and heights
 * into m_geometry through UITableViewLayout::compute, then places headers and cells. Scrolling
 * moves the bounds origin through setContentOffset, which clamps it and calls tileCells, so a long
 * table makes and pools cells as rows cross the bounds. The flags m_reloading and m_tiling stop
 * owner callbacks from re-entering a load or a tiling pass.
 */
#include "platform/ui/UITableView.h"

#include "platform/ui/UILayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Vertical travel, in points, before a touch becomes a scroll; a finger that moves 6 points and
// lifts is still a tap that selects.
constexpr double dragThreshold = 10;
// More sections or rows than any screen could want: a data source that answers nonsense
// (a huge or negative count) gets a table that still works.
constexpr long maxCount = 100000;
// Cap per reuse identifier; cells enqueued beyond it are dropped from the pool.
constexpr size_t maxPooledCells = 64;
// A table of this many rows or fewer makes every row's cell when it loads, so an owner that keeps
// the controls of its rows finds them all; a longer one makes the cells of the rows on screen
// only, as they scroll into view, and takes back those that leave it.
constexpr long wholeTableRows = 100;

const UIColor plainHeaderColor = UIColor::colorWithRGBA(0.97, 0.97, 0.97, 1);

// For example, -3 becomes 0 and 1000000 becomes 100000.
long clampCount(long count) { return std::clamp(count, 0L, maxCount); }

}

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIView(frame)
    , m_style(style)
{
    setClipsToBounds(true);
    setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor::groupTableViewBackgroundColor() : UIColor::whiteColor());
    // The first layout loads the data through layoutSubviews.
    setNeedsLayout();
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(UITableViewDataSource* dataSource)
{
    m_dataSource.set(dataSource);
    // Cleared so the next layout or query reloads from the new source.
    m_loaded = false;
    setNeedsLayout();
}

void UITableView::setDelegate(UITableViewDelegate* delegate) { m_delegate.set(delegate); }

UITableViewDataSource* UITableView::dataSource() const { return m_dataSource.get(); }

UITableViewDelegate* UITableView::delegate() const { return m_delegate.get(); }

void UITableView::registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewCell>(const std::string&)> factory)
{
    m_cellFactories[identifier] = std::move(factory);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    // operator[] gives an empty pool for an identifier seen for the first time.
    auto& pool = m_reusePool[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_cellFactories.find(identifier);
    // With no registered factory, or an empty one, the data source gets nullptr; makeCell then
    // substitutes a plain cell.
    if (factory == m_cellFactories.end() || !factory->second)
        return nullptr;
    return factory->second(identifier);
}

void UITableView::reloadData()
{
    // A data source that calls reloadData while it is answering gets no nested reload.
    if (m_reloading)
        return;
    m_reloading = true;
    // Keeps the table alive while owner callbacks run.
    auto keep = sharedFromThis();
    // Old cells go back to the pool and old headers leave the view before the sections are
    // rebuilt; the selection does not survive a reload.
    for (auto& section : m_sections) {
        if (section.header)
            section.header->removeFromSuperview();
        for (auto& cell : section.cells)
            if (cell)
                enqueueCell(cell);
    }
    m_sections.clear();
    m_selected.reset();

    UITableViewDataSource* source = dataSource();
    UITableViewDelegate* rowDelegate = delegate();
    long sections = source ? clampCount(source->numberOfSectionsInTableView(this)) : 0;
    long allRows = 0;
    for (long s = 0; s < sections; ++s) {
        Section section;
        section.title = source->titleForHeaderInSection(this, s);
        long rows = clampCount(source->numberOfRowsInSection(this, s));
        for (long r = 0; r < rows; ++r) {
            // A negative, NaN or infinite height means m_rowHeight; a height of 0 is kept.
            double height = rowDelegate ? rowDelegate->heightForRowAtIndexPath(this, { s, r }) : -1;
            section.rowHeights.push_back(height >= 0 && std::isfinite(height) ? height : m_rowHeight);
        }
        // Every row starts with no cell.
        section.cells.resize(static_cast<size_t>(rows));
        allRows += rows;
        m_sections.push_back(std::move(section));
    }
    // For example, two sections of 60 rows give 120 rows and cells on screen only; exactly 100
    // rows makes them all.
    m_cellsOnScreenOnly = allRows > wholeTableRows;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        auto& section = m_sections[s];
        // An empty title is stored, but its section gets no header view.
        if (section.title && !section.title->empty()) {
            section.header = std::make_shared<UITableViewHeaderFooterView>();
            section.header->textLabel()->setText(*section.title);
            if (m_style == UITableViewStyle::Plain)
                section.header->setBackgroundColor(plainHeaderColor);
            addSubview(section.header);
        }
        // These cells come later from tileCells, once layoutContent has computed where the rows
        // are.
        if (m_cellsOnScreenOnly)
            continue;
        for (size_t r = 0; r < section.cells.size(); ++r) {
            section.cells[r] = makeCell({ static_cast<long>(s), static_cast<long>(r) });
            addSubview(section.cells[r]);
        }
    }
    // Set before the layout below, so queries the data source makes while cells are built find the
    // table loaded.
    m_loaded = true;
    m_reloading = false;
    updateAdjustedInset();
    layoutContent();
}

std::shared_ptr<UITableViewCell> UITableView::makeCell(NSIndexPath path)
{
    UITableViewDataSource* source = dataSource();
    auto cell = source ? source->cellForRowAtIndexPath(this, path) : nullptr;
    // A data source that hands out no cell gets an empty row rather than a crash.
    if (!cell)
        cell = std::make_shared<UITableViewCell>();
    return cell;
}

void UITableView::enqueueCell(const std::shared_ptr<UITableViewCell>& cell)
{
    // Every cell leaves the view and is deselected; only one with a non-empty identifier, in a
    // pool under 64, is kept.
    cell->removeFromSuperview();
    cell->setSelected(false);
    // Owners that make a new cell for every row never take these back: keep a screenful.
    auto& pool = m_reusePool[cell->reuseIdentifier()];
    if (!cell->reuseIdentifier().empty() && pool.size() < maxPooledCells)
        pool.push_back(cell);
}

void UITableView::placeCell(UITableViewCell& cell, CGRect frame, bool first, bool last)
{
    bool resized = cell.frame().size != frame.size;
    cell.setFrame(frame);
    // For example, row 0 of 3 is first but not last, and the only row of a section is both.
    cell.setSectionPosition(first, last);
    // The owner may have changed labels and accessory since the cell was last laid out; a cell
    // that changed size has just been laid out by setFrame.
    if (!resized)
        cell.setNeedsLayout();
    cell.layoutIfNeeded();
}

void UITableView::tileCells()
{
    // Tiling waits until layoutContent has made geometry for the current sections, because a
    // reload replaces m_sections before the next layout.
    if (!m_cellsOnScreenOnly || m_tiling || m_geometry.sections.size() != m_sections.size())
        return;
    m_tiling = true;
    auto keep = sharedFromThis();
    // Bounds are in content coordinates, so with origin y 100 and height 400 the rows touching y
    // 100 to 500 are shown.
    CGRect visible = bounds();
    // By index, not by reference: the data source may reload the table while it makes a cell.
    for (size_t s = 0; s < m_sections.size() && s < m_geometry.sections.size(); ++s) {
        for (size_t r = 0; r < m_sections[s].cells.size() && r < m_geometry.sections[s].rows.size(); ++r) {
            CGRect row = m_geometry.sections[s].rows[r];
            bool shown = row.intersects(visible);
            if (!shown && m_sections[s].cells[r]) {
                enqueueCell(m_sections[s].cells[r]);
                m_sections[s].cells[r].reset();
            } else if (shown && !m_sections[s].cells[r]) {
                NSIndexPath path { static_cast<long>(s), static_cast<long>(r) };
                auto cell = makeCell(path);
                // The data source may have reloaded while it made the cell, so the indices are
                // checked again before they are used.
                if (s >= m_sections.size() || r >= m_sections[s].cells.size())
                    break;
                m_sections[s].cells[r] = cell;
                addSubview(cell);
                // Placed at once, because the layout that set the frames of the other cells has
                // already run.
                placeCell(*cell, row, r == 0, r + 1 == m_sections[s].cells.size());
                // A selected row that scrolls back into view gets its highlight on its new cell.
                cell->setSelected(m_selected == path);
            }
        }
    }
    m_tiling = false;
}

void UITableView::loadIfNeeded()
{
    if (!m_loaded && !m_reloading)
        reloadData();
}

void UITableView::layoutSubviews()
{
    if (!m_loaded) {
        loadIfNeeded();
        // reloadData does its own inset update and layout.
        return;
    }
    updateAdjustedInset();
    layoutContent();
}

void UITableView::layoutContent()
{
    double width = bounds().size.width;
    std::vector<UITableViewSectionSpec> specs;
    for (auto& section : m_sections)
        specs.push_back({ section.title, section.rowHeights });
    // Recomputed from the titles and heights at the current width on every layout.
    m_geometry = UITableViewLayout::compute(m_style, width, specs);
    for (size_t s = 0; s < m_sections.size(); ++s) {
        auto& section = m_sections[s];
        auto& geometry = m_geometry.sections[s];
        if (section.header)
            section.header->setFrame(geometry.header);
        for (size_t r = 0; r < section.cells.size(); ++r)
            if (auto& cell = section.cells[r])
                placeCell(*cell, geometry.rows[r], r == 0, r + 1 == section.cells.size());
    }
    CGPoint offset = contentOffset();
    // Setting the same offset again clamps it to the new content height and retiles; if the
    // content shrinks to 500 with 400-point bounds and no inset, an offset of 300 becomes 100.
    setContentOffset(offset);
}

UIEdgeInsets UITableView::adjustedContentInset() const
{
    UIEdgeInsets insets = m_contentInset;
    insets.top += m_adjustedTop;
    return insets;
}

void UITableView::updateAdjustedInset()
{
    auto parent = superview();
    // The table's top in window coordinates, or its frame's top when it has no superview.
    double top = parent ? parent->convertPointToView(frame().origin, nullptr).y : frame().minY();
    // For example, bars covering the window down to 64 over a table whose top is at 20 give 44; a
    // table whose top is at 100 gives 0.
    double adjusted = std::max(0.0, UILayout::coveredTopInWindow(*this) - top);
    if (adjusted == m_adjustedTop)
        return;
    // A table resting at its top stays at its top when the inset changes.
    bool atTop = contentOffset().y <= minOffsetY() + 0.5;
    // Changed only after atTop was tested against the old minimum, so a resting table moves to the
    // new one, such as from 0 to -44.
    m_adjustedTop = adjusted;
    if (atTop)
        setBoundsOrigin({ contentOffset().x, minOffsetY() });
}

void UITableView::setContentInset(UIEdgeInsets insets)
{
    m_contentInset = insets;
    // The next layout re-clamps the offset against the new inset.
    setNeedsLayout();
}

// A 44-point top inset allows an offset of -44, which puts row 0 just below the bar.
double UITableView::minOffsetY() const { return -adjustedContentInset().top; }

double UITableView::maxOffsetY()
{
    double content = m_geometry.contentHeight + adjustedContentInset().bottom;
    // Content 1000 points tall in 400-point bounds, with no bottom inset, allows up to 600;
    // content shorter than the bounds cannot scroll.
    return std::max(minOffsetY(), content - bounds().size.height);
}

CGSize UITableView::contentSize()
{
    // Loads first, so a table not yet laid out reports the real height.
    loadIfNeeded();
    return { bounds().size.width, m_geometry.contentHeight };
}

void UITableView::setContentOffset(CGPoint offset, bool)
{
    offset.y = std::clamp(offset.y, minOffsetY(), maxOffsetY());
    // There is no horizontal scrolling.
    offset.x = 0;
    setBoundsOrigin(offset);
    tileCells();
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath path, UITableViewScrollPosition position, bool animated)
{
    CGRect row = rectForRowAtIndexPath(path);
    // An invalid path gives an empty rect, so the table stays put.
    if (row.size.height <= 0)
        return;
    // The visible part starts below the adjusted top inset.
    double visibleTop = contentOffset().y + adjustedContentInset().top;
    double visibleHeight = bounds().size.height - adjustedContentInset().top;
    double y = contentOffset().y;
    switch (position) {
    case UITableViewScrollPosition::Top:
        // A row at y 300 under a 44-point inset gives y 256.
        y = row.minY() - adjustedContentInset().top;
        break;
    case UITableViewScrollPosition::Middle:
        y = row.midY() - adjustedContentInset().top - visibleHeight / 2;
        break;
    case UITableViewScrollPosition::Bottom:
        // The row's bottom lines up with the bounds' bottom edge; the bottom inset is not used.
        y = row.maxY() - bounds().size.height;
        break;
    case UITableViewScrollPosition::None:
        // The offset changes only if the row is partly hidden, and then just enough to show it.
        if (row.minY() < visibleTop)
            y = row.minY() - adjustedContentInset().top;
        else if (row.maxY() > visibleTop + visibleHeight)
            y = row.maxY() - bounds().size.height;
        break;
    }
    // setContentOffset clamps, so rows near either end may stop short of the requested position.
    setContentOffset({ 0, y }, animated);
}

long UITableView::numberOfSections()
{
    loadIfNeeded();
    return static_cast<long>(m_sections.size());
}

long UITableView::numberOfRowsInSection(long section)
{
    loadIfNeeded();
    if (section < 0 || section >= static_cast<long>(m_sections.size()))
        return 0;
    return static_cast<long>(m_sections[static_cast<size_t>(section)].cells.size());
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath path)
{
    // numberOfRowsInSection loads and checks the section; in a table that makes only the cells on
    // screen, an off-screen row gives nullptr.
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section))
        return nullptr;
    return m_sections[static_cast<size_t>(path.section)].cells[static_cast<size_t>(path.row)];
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell)
{
    // Linear search over every row of every section.
    loadIfNeeded();
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t r = 0; r < m_sections[s].cells.size(); ++r)
            if (m_sections[s].cells[r].get() == cell)
                return NSIndexPath { static_cast<long>(s), static_cast<long>(r) };
    return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point)
{
    loadIfNeeded();
    // Only row rects are tested, so a point on a header or in a gap gives nullopt.
    for (size_t s = 0; s < m_geometry.sections.size(); ++s)
        for (size_t r = 0; r < m_geometry.sections[s].rows.size(); ++r)
            if (m_geometry.sections[s].rows[r].contains(point))
                return NSIndexPath { static_cast<long>(s), static_cast<long>(r) };
    return std::nullopt;
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::headerViewForSection(long section)
{
    if (section < 0 || section >= numberOfSections())
        return nullptr;
    return m_sections[static_cast<size_t>(section)].header;
}

std::optional<std::string> UITableView::headerTitleForSection(long section)
{
    if (section < 0 || section >= numberOfSections())
        return std::nullopt;
    // Returned as the data source gave it, so an empty title comes back even though that section
    // has no header view.
    return m_sections[static_cast<size_t>(section)].title;
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath path)
{
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section))
        return {};
    return m_geometry.sections[static_cast<size_t>(path.section)].rows[static_cast<size_t>(path.row)];
}

CGRect UITableView::rectForHeaderInSection(long section)
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return m_geometry.sections[static_cast<size_t>(section)].header;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells()
{
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    // Rows without a cell are skipped.
    for (auto& path : indexPathsForVisibleRows())
        if (auto cell = cellForRowAtIndexPath(path))
            cells.push_back(std::move(cell));
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows()
{
    loadIfNeeded();
    std::vector<NSIndexPath> paths;
    CGRect visible = bounds();
    for (size_t s = 0; s < m_geometry.sections.size(); ++s)
        for (size_t r = 0; r < m_geometry.sections[s].rows.size(); ++r)
            if (m_geometry.sections[s].rows[r].intersects(visible))
                paths.push_back({ static_cast<long>(s), static_cast<long>(r) });
    return paths;
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> path, bool animated)
{
    // The old selection is cleared first, so passing nullopt or an invalid path deselects
    // everything.
    if (m_selected)
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    m_selected.reset();
    if (!path || path->row < 0 || path->row >= numberOfRowsInSection(path->section))
        return;
    // A row off screen is selected too: its cell shows it when it is made.
    m_selected = path;
    if (auto cell = cellForRowAtIndexPath(*path))
        cell->setSelected(true, animated);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath path, bool animated)
{
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
    // The stored selection is cleared only when it is this path.
    if (m_selected == path)
        m_selected.reset();
}

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    // Window coordinates stay fixed while a drag moves the table's own coordinates.
    m_touchStart = touches.front()->windowLocation;
    m_offsetAtTouchStart = contentOffset();
    m_dragging = false;
}

void UITableView::touchesMoved(const UITouchSet& touches, const UIEvent*)
{
    if (touches.empty())
        return;
    double dy = touches.front()->windowLocation.y - m_touchStart.y;
    // For example, with an offset of 100 at touch start, a finger 30 points lower gives an offset
    // of 70; movement under 10 points does nothing until a drag starts.
    if (!m_dragging && std::abs(dy) < dragThreshold)
        return;
    m_dragging = true;
    setContentOffset({ 0, m_offsetAtTouchStart.y - dy });
}

void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent*)
{
    // A touch that dragged selects nothing.
    if (touches.empty() || m_dragging) {
        m_dragging = false;
        return;
    }
    // locationInView gives content coordinates, which is what the row rects use.
    auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    auto keep = sharedFromThis();
    // Selected before the delegate hears of it, so indexPathForSelectedRow already returns the
    // row.
    selectRowAtIndexPath(path, false);
    if (auto* rowDelegate = delegate())
        rowDelegate->didSelectRowAtIndexPath(this, *path);
}

// A cancelled touch neither scrolls further nor selects.
void UITableView::touchesCancelled(const UITouchSet&, const UIEvent*) { m_dragging = false; }
