/*
 * Builds the photo picker's screens and the album behind them. When the picker loads its view, it
 * pushes a grid controller. That controller reads the library's paths through photoPaths() and
 * lays out a grid view. The grid makes cells only for the rows in view, and each cell decodes a
 * thumbnail when it is first drawn. A tap, or pickPhotoAtIndex, loads the whole file and hands it
 * to the delegate through pickImage, and Cancel reaches the delegate through cancel.
 * UIPhotoLibrary lists the album folder, and UIImageWriteToSavedPhotosAlbum writes numbered JPEG
 * files into it and counts them.
 */
#include "platform/ui/UIImagePickerController.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

namespace {

// Points between cells, both across and down; rowPitch adds it after each row.
constexpr double gridSpacing = 2;
constexpr int gridColumns = 4;

// The count of pictures saved in this process. It is a function-local static that starts at zero,
// and only UIImageWriteToSavedPhotosAlbum raises it.
int& savedPictures()
{
    static int count = 0;
    return count;
}

// Judges by extension only and ignores case, since the name is lowered byte by byte, so
// "IMG_0001.JPG" matches ".jpg". The file's contents are not read here.
bool isPictureName(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* extension : { ".jpg", ".jpeg", ".png", ".gif", ".heic", ".bmp", ".tif", ".tiff" })
        if (lower.ends_with(extension))
            return true;
    return false;
}

}

// One picture of the grid. It decodes its thumbnail when first drawn, at the pixel size it
// covers, and keeps it while it is in view: only the cells in view exist.
class UIImagePickerCell : public UIView {
public:
    // Taps pass through to the grid, which finds the picture by position. The grey background
    // shows until a thumbnail draws, and clipping keeps the aspect-filled picture inside the
    // square.
    UIImagePickerCell(CGRect frame, std::string path)
        : UIView(frame)
        , m_path(std::move(path))
    {
        setClipsToBounds(true);
        setUserInteractionEnabled(false);
        setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
    }
    void drawRect(CGContextRef context, CGRect) override
    {
        // A file that gives no picture is tried once while its cell is in view, not every frame.
        if (!std::exchange(m_read, true)) {
            // Cells are square, so one side in device pixels, rounded up, serves for both. A
            // 92-point side at scale 3 asks for the least size covering 276 x 276.
            int pixels = static_cast<int>(std::ceil(bounds().size.width * UIScreen::mainScreen().scale()));
            m_thumbnail = UIImage::thumbnailWithContentsOfFile(m_path, pixels, pixels);
        }
        // Aspect-fill centres the thumbnail and relies on the cell's clipping to crop what
        // overflows.
        if (m_thumbnail)
            CGContextDrawImage(context, UIContentModeRect(UIViewContentMode::ScaleAspectFill, m_thumbnail->size(), bounds()), *m_thumbnail);
    }

private:
    std::string m_path;
    std::shared_ptr<UIImage> m_thumbnail;
    bool m_read { false };
};

// The library's pictures four to a row, scrolled by a drag; a tap picks the picture under it.
// Cells are made for the rows in view as it scrolls and dropped when they leave it, so that a
// library of any size costs the rows on screen.
class UIImagePickerGridView : public UIView {
public:
    // The side fills the width less three gaps. For a 375-point width, (375 - 3 * 2) / 4 = 92.25,
    // floored to 92.
    UIImagePickerGridView(CGRect frame, std::vector<std::string> paths, std::function<void(size_t)> pick)
        : UIView(frame)
        , m_paths(std::move(paths))
        , m_pick(std::move(pick))
    {
        setClipsToBounds(true);
        m_side = std::floor((frame.size.width - gridSpacing * (gridColumns - 1)) / gridColumns);
    }

    // Rounds up, so 9 pictures make 3 rows, the last holding one cell.
    size_t rowCount() const { return (m_paths.size() + gridColumns - 1) / gridColumns; }
    double rowPitch() const { return m_side + gridSpacing; }
    // The content height leaves out the gap after the last row, and the offset is never below
    // zero, so a short library does not scroll. For 3 rows of pitch 94 in a 200-point view: 282 -
    // 2 - 200 = 80.
    double maxOffset() const { return std::max(0.0, rowCount() * rowPitch() - gridSpacing - bounds().size.height); }

    // Scrolling moves the bounds origin, so cells keep fixed frames in content coordinates. Layout
    // then rebuilds the cells for the new rows.
    void setContentOffset(double y)
    {
        setBoundsOrigin({ 0, std::clamp(y, 0.0, maxOffset()) });
        setNeedsLayout();
        setNeedsDisplay();
    }
    // The pictures whose cells exist now, by index: those in view.
    std::vector<size_t> indexesInView() const
    {
        std::vector<size_t> indexes;
        for (auto& [index, cell] : m_cells)
            indexes.push_back(index);
        return indexes;
    }

    // Keeps cells for exactly the rows touching the visible span, capped at the picture count.
    // With pitch 94, top 100 and height 200, first is floor(100/94) * 4 = 4 and end is
    // ceil(300/94) * 4 = 16, so indexes 4 to 15 stay.
    void layoutSubviews() override
    {
        double top = bounds().origin.y, bottom = top + bounds().size.height;
        size_t first = static_cast<size_t>(std::max(0.0, std::floor(top / rowPitch()))) * gridColumns;
        size_t end = std::min(m_paths.size(), static_cast<size_t>(std::max(0.0, std::ceil(bottom / rowPitch()))) * gridColumns);
        // Cells outside the range go first. The loop continues from the iterator that erase
        // returns, which keeps the loop valid.
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (it->first < first || it->first >= end) {
                it->second->removeFromSuperview();
                it = m_cells.erase(it);
            } else {
                ++it;
            }
        }
        // Only missing indexes get new cells, so a cell that stays in view keeps its decoded
        // thumbnail while scrolling.
        for (size_t i = first; i < end; ++i) {
            if (m_cells.contains(i))
                continue;
            // The column is i % 4 and the row is i / 4, each times the pitch, in content
            // coordinates.
            CGRect frame { { static_cast<double>(i % gridColumns) * rowPitch(), static_cast<double>(i / gridColumns) * rowPitch() }, { m_side, m_side } };
            auto cell = std::make_shared<UIImagePickerCell>(frame, m_paths[i]);
            addSubview(cell);
            m_cells.emplace(i, cell);
        }
    }

    // Records the starting window position and offset, so that moves are measured from where the
    // touch began.
    void touchesBegan(const UITouchSet& touches, const UIEvent*) override
    {
        if (touches.empty())
            return;
        m_touchStart = touches.front()->windowLocation;
        m_offsetAtTouchStart = bounds().origin.y;
        m_dragging = false;
    }
    void touchesMoved(const UITouchSet& touches, const UIEvent*) override
    {
        if (touches.empty())
            return;
        double dy = touches.front()->windowLocation.y - m_touchStart.y;
        // A move under 10 points may still be a tap. Past that, the touch stays a drag until it
        // ends, even if it comes back.
        if (!m_dragging && std::abs(dy) < 10)
            return;
        m_dragging = true;
        // Dragging down (positive dy) lowers the offset, so the content follows the finger.
        setContentOffset(m_offsetAtTouchStart - dy);
    }
    void touchesEnded(const UITouchSet& touches, const UIEvent*) override
    {
        // A touch that dragged clears the flag and picks nothing.
        if (touches.empty() || std::exchange(m_dragging, false))
            return;
        CGPoint at = touches.front()->locationInView(this);
        if (at.x < 0 || at.y < 0)
            return;
        // The location includes the scroll offset, so it maps straight to content rows. Negative
        // positions return before these casts to size_t. For example, x 190 with pitch 94 is
        // column 2, 2 points in, which is inside the 92-point cell.
        auto column = static_cast<size_t>(at.x / rowPitch()), row = static_cast<size_t>(at.y / rowPitch());
        size_t index = row * gridColumns + column;
        // The gaps between the cells pick nothing.
        if (column < gridColumns && index < m_paths.size() && std::fmod(at.x, rowPitch()) < m_side && std::fmod(at.y, rowPitch()) < m_side && m_pick)
            m_pick(index);
    }
    // Clears the drag so the next touch starts as a possible tap.
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { m_dragging = false; }

private:
    std::vector<std::string> m_paths;
    std::function<void(size_t)> m_pick;
    double m_side { 0 };
    std::map<size_t, std::shared_ptr<UIImagePickerCell>> m_cells;
    CGPoint m_touchStart {};
    double m_offsetAtTouchStart { 0 };
    bool m_dragging { false };
};

// The grid of the library's pictures below the picker's bar.
class UIImagePickerGridController : public UIViewController {
public:
    // Holds the picker weakly, so this controller does not keep it alive.
    explicit UIImagePickerGridController(std::weak_ptr<UIImagePickerController> picker)
        : m_picker(std::move(picker))
    {
        setTitle("Photos");
    }

    void viewDidLoad() override
    {
        // Without a live picker the view stays empty.
        auto picker = m_picker.lock();
        if (!picker)
            return;
        view()->setBackgroundColor(UIColor::whiteColor());
        // The Cancel and pick callbacks also capture the picker weakly and do nothing once it is
        // gone.
        std::weak_ptr<UIImagePickerController> weak = m_picker;
        navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, [weak] {
            if (auto owner = weak.lock())
                owner->cancel();
        }));
        double width = view()->bounds().size.width;
        // The grid starts one gap below the safe area and the navigation bar.
        double top = UILayout::safeTopInWindow() + UINavigationBar::height + gridSpacing;
        auto& paths = picker->photoPaths();
        // An empty album shows a centred grey label in place of the grid.
        if (paths.empty()) {
            auto empty = std::make_shared<UILabel>(CGRect { { 0, top }, { width, view()->bounds().size.height - top } });
            empty->setText("No Photos or Videos");
            empty->setFont(UIFont::boldSystemFontOfSize(22));
            empty->setTextColor(UIColor::colorWithRGBA(0.56, 0.56, 0.58, 1));
            empty->setTextAlignment(NSTextAlignment::Center);
            view()->addSubview(empty);
            return;
        }
        // The height is held at zero or more in case the bar reaches past the view.
        auto grid = std::make_shared<UIImagePickerGridView>(CGRect { { 0, top }, { width, std::max(0.0, view()->bounds().size.height - top) } }, paths,
            [weak](size_t index) {
                if (auto owner = weak.lock())
                    owner->pickPhotoAtIndex(index);
            });
        view()->addSubview(grid);
        // Laid out at once, so cells for the first rows exist before the first frame and
        // photoIndexesInView reports them.
        grid->layoutSubviews();
        // The picker keeps only a weak reference; the view hierarchy holds the grid.
        picker->m_grid = grid;
    }

private:
    std::weak_ptr<UIImagePickerController> m_picker;
};

UIImagePickerController::UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type)
{
    // Every source except Camera is reported available.
    return type != UIImagePickerControllerSourceType::Camera;
}

void UIImagePickerController::setDelegate(UIImagePickerControllerDelegate* delegate) { m_delegate.set(delegate); }

UIImagePickerControllerDelegate* UIImagePickerController::delegate() const { return m_delegate.get(); }

const std::vector<std::string>& UIImagePickerController::photoPaths()
{
    // The folder is read once per picker. Later calls return the same list even if the folder
    // changes.
    if (!m_photosRead) {
        m_photoPaths = UIPhotoLibrary::photoPaths();
        m_photosRead = true;
    }
    return m_photoPaths;
}

void UIImagePickerController::loadView()
{
    // The grid screen is pushed only while the stack is empty, so loading the view again does not
    // stack a second one.
    if (viewControllers().empty()) {
        std::weak_ptr<UIImagePickerController> weak = std::static_pointer_cast<UIImagePickerController>(sharedFromThis());
        pushViewController(std::make_shared<UIImagePickerGridController>(weak), false);
    }
    UINavigationController::loadView();
}

bool UIImagePickerController::pickPhotoAtIndex(size_t index)
{
    auto& paths = photoPaths();
    if (index >= paths.size())
        return false;
    // The picked picture is read from its file at full size, not taken from the cell's thumbnail.
    // A file that no longer decodes returns false and reaches no delegate.
    auto image = UIImage::imageWithContentsOfFile(paths[index]);
    if (!image)
        return false;
    pickImage(std::move(image));
    return true;
}

void UIImagePickerController::scrollGridTo(double offset)
{
    if (auto grid = m_grid.lock()) {
        // Layout runs at once, so the cells for the new rows exist when this returns.
        grid->setContentOffset(offset);
        grid->layoutIfNeeded();
    }
}

std::vector<size_t> UIImagePickerController::photoIndexesInView() const
{
    auto grid = m_grid.lock();
    return grid ? grid->indexesInView() : std::vector<size_t> {};
}

void UIImagePickerController::pickImage(std::shared_ptr<UIImage> image)
{
    if (!image)
        return;
    // Keeps the picker alive until the delegate returns, even if the delegate drops its last
    // reference.
    auto keep = sharedFromThis();
    UIImagePickerInfo info { { UIImagePickerControllerOriginalImage, image } };
    if (auto* owner = delegate())
        owner->didFinishPickingMediaWithInfo(this, info);
}

void UIImagePickerController::cancel()
{
    // As in pickImage, the picker outlives the delegate call.
    auto keep = sharedFromThis();
    if (auto* owner = delegate())
        owner->imagePickerControllerDidCancel(this);
}

namespace UIPhotoLibrary {

std::vector<std::string> photoPaths()
{
    std::vector<std::string> paths;
    std::error_code error;
    // The device path is mapped to a host path. A missing or unreadable folder gives an empty
    // list.
    std::filesystem::directory_iterator it(DeviceRoot::map(directory), error);
    if (error)
        return paths;
    for (auto& entry : it) {
        std::string name = entry.path().filename().string();
        // Subfolders and other non-regular entries are skipped. The stored path stays a device
        // path: the folder, a slash and the name.
        if (entry.is_regular_file(error) && isPictureName(name))
            paths.push_back(std::string(directory) + "/" + name);
    }
    // All paths share the folder prefix, so this byte-wise sort orders them by file name, with
    // uppercase before lowercase.
    std::sort(paths.begin(), paths.end());
    return paths;
}

int savedCount() { return savedPictures(); }

}

void UIImageWriteToSavedPhotosAlbum(std::shared_ptr<UIImage> image, std::function<void(UIImage*, std::shared_ptr<NSError>)> completion)
{
    std::shared_ptr<NSError> error;
    if (!image) {
        error = std::make_shared<NSError>("ALAssetsLibraryErrorDomain", -3304, "There is no picture to save.");
    } else {
        // The JPEG is made at quality 0.9 before a name is chosen. An empty result falls through
        // to the write error below.
        std::string bytes = UIImageJPEGRepresentation(image.get(), 0.9);
        FileSystem::createDirectory(UIPhotoLibrary::directory, true);
        std::string path;
        // Takes the first name not yet on disk, counting up from IMG_0001.JPG. %04d pads to four
        // digits, so numbers from 10000 on get five.
        for (int n = 1; n < 100000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/IMG_%04d.JPG", n);
            path = std::string(UIPhotoLibrary::directory) + name;
            if (!FileSystem::fileExists(path))
                break;
        }
        // The count rises only after a successful write.
        if (bytes.empty() || !FileSystem::writeFileAtomically(path, bytes))
            error = std::make_shared<NSError>("ALAssetsLibraryErrorDomain", -3310, "The picture could not be written to the album.");
        else
            ++savedPictures();
    }
    if (!completion)
        return;
    // The completion runs later on the main run loop, never inside this call, and the capture
    // keeps the image alive until then.
    RunLoop::main().dispatchAsync([image, error, completion = std::move(completion)] { completion(image.get(), error); });
}
