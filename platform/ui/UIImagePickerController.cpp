#include "platform/ui/UIImagePickerController.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UILayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr double gridSpacing = 2;
constexpr int gridColumns = 4;

int& savedPictures()
{
    static int count = 0;
    return count;
}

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

// One picture of the grid: it picks itself when tapped.
class UIImagePickerCell : public UIControl {
public:
    UIImagePickerCell(CGRect frame, std::shared_ptr<UIImage> image)
        : UIControl(frame)
        , m_image(std::move(image))
    {
        setClipsToBounds(true);
        setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
    }
    void drawRect(CGContextRef context, CGRect) override
    {
        if (m_image)
            CGContextDrawImage(context, UIContentModeRect(UIViewContentMode::ScaleAspectFill, m_image->size(), bounds()), *m_image);
    }

private:
    std::shared_ptr<UIImage> m_image;
};

// The grid of the library's pictures below the picker's bar.
class UIImagePickerGridController : public UIViewController {
public:
    explicit UIImagePickerGridController(std::weak_ptr<UIImagePickerController> picker)
        : m_picker(std::move(picker))
    {
        setTitle("Photos");
    }

    void viewDidLoad() override
    {
        auto picker = m_picker.lock();
        if (!picker)
            return;
        view()->setBackgroundColor(UIColor::whiteColor());
        std::weak_ptr<UIImagePickerController> weak = m_picker;
        navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, [weak] {
            if (auto owner = weak.lock())
                owner->cancel();
        }));
        double width = view()->bounds().size.width;
        double side = std::floor((width - gridSpacing * (gridColumns - 1)) / gridColumns);
        double top = UILayout::safeTopInWindow() + UINavigationBar::height + gridSpacing;
        auto& paths = picker->photoPaths();
        if (paths.empty()) {
            auto empty = std::make_shared<UILabel>(CGRect { { 0, top }, { width, view()->bounds().size.height - top } });
            empty->setText("No Photos or Videos");
            empty->setFont(UIFont::boldSystemFontOfSize(22));
            empty->setTextColor(UIColor::colorWithRGBA(0.56, 0.56, 0.58, 1));
            empty->setTextAlignment(NSTextAlignment::Center);
            view()->addSubview(empty);
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            CGRect frame { { static_cast<double>(i % gridColumns) * (side + gridSpacing), top + static_cast<double>(i / gridColumns) * (side + gridSpacing) }, { side, side } };
            auto cell = std::make_shared<UIImagePickerCell>(frame, UIImage::imageWithContentsOfFile(paths[i]));
            cell->addAction([weak, i](UIControl&) {
                if (auto owner = weak.lock())
                    owner->pickPhotoAtIndex(i);
            },
                UIControlEvents::TouchUpInside);
            view()->addSubview(cell);
        }
    }

private:
    std::weak_ptr<UIImagePickerController> m_picker;
};

UIImagePickerController::UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type)
{
    return type != UIImagePickerControllerSourceType::Camera;
}

void UIImagePickerController::setDelegate(UIImagePickerControllerDelegate* delegate) { m_delegate.set(delegate); }

UIImagePickerControllerDelegate* UIImagePickerController::delegate() const { return m_delegate.get(); }

const std::vector<std::string>& UIImagePickerController::photoPaths()
{
    if (!m_photosRead) {
        m_photoPaths = UIPhotoLibrary::photoPaths();
        m_photosRead = true;
    }
    return m_photoPaths;
}

void UIImagePickerController::loadView()
{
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
    auto image = UIImage::imageWithContentsOfFile(paths[index]);
    if (!image)
        return false;
    pickImage(std::move(image));
    return true;
}

void UIImagePickerController::pickImage(std::shared_ptr<UIImage> image)
{
    if (!image)
        return;
    auto keep = sharedFromThis();
    UIImagePickerInfo info { { UIImagePickerControllerOriginalImage, image } };
    if (auto* owner = delegate())
        owner->didFinishPickingMediaWithInfo(this, info);
}

void UIImagePickerController::cancel()
{
    auto keep = sharedFromThis();
    if (auto* owner = delegate())
        owner->imagePickerControllerDidCancel(this);
}

namespace UIPhotoLibrary {

std::vector<std::string> photoPaths()
{
    std::vector<std::string> paths;
    std::error_code error;
    std::filesystem::directory_iterator it(DeviceRoot::map(directory), error);
    if (error)
        return paths;
    for (auto& entry : it) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && isPictureName(name))
            paths.push_back(std::string(directory) + "/" + name);
    }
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
        std::string bytes = UIImageJPEGRepresentation(image.get(), 0.9);
        FileSystem::createDirectory(UIPhotoLibrary::directory, true);
        std::string path;
        for (int n = 1; n < 100000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/IMG_%04d.JPG", n);
            path = std::string(UIPhotoLibrary::directory) + name;
            if (!FileSystem::fileExists(path))
                break;
        }
        if (bytes.empty() || !FileSystem::writeFileAtomically(path, bytes))
            error = std::make_shared<NSError>("ALAssetsLibraryErrorDomain", -3310, "The picture could not be written to the album.");
        else
            ++savedPictures();
    }
    if (!completion)
        return;
    RunLoop::main().dispatchAsync([image, error, completion = std::move(completion)] { completion(image.get(), error); });
}
