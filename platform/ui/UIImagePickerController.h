#pragma once

#include "platform/foundation/NSError.h"
#include "platform/ui/UIDelegateReference.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIImagePickerController;
class UIImagePickerGridView;

enum class UIImagePickerControllerSourceType {
    PhotoLibrary,
    Camera,
    SavedPhotosAlbum
};

// The picker's report of a pick: UIImagePickerControllerOriginalImage holds the UIImage.
using UIImagePickerInfo = std::map<std::string, std::shared_ptr<NSObject>>;
inline const std::string UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";

// Named by the selector rule: imagePickerController:didFinishPickingMediaWithInfo: is
// didFinishPickingMediaWithInfo(picker, info). The owner closes the picker itself; a picker
// whose delegate does nothing stays up, as in UIKit.
class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(UIImagePickerController*, const UIImagePickerInfo&) { }
    virtual void imagePickerControllerDidCancel(UIImagePickerController*) { }
};

// The system's photo picker: a navigation screen "Photos" with a Cancel button and a scrolling
// grid of the photo library's pictures; a tap on one picks it. Only the cells in view are made,
// each decoding its picture at the cell's pixel size, kept by file identity in the
// PictureCache.
class UIImagePickerController : public UINavigationController {
public:
    UIImagePickerController();

    // The library is there on every device; this stand-in has no camera.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType);

    UIImagePickerControllerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(UIImagePickerControllerSourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }

    // Held weakly when the delegate is an object owned by a shared_ptr, otherwise unretained.
    void setDelegate(UIImagePickerControllerDelegate*);
    UIImagePickerControllerDelegate* delegate() const;

    // The pictures the grid offers (device paths), read when the picker loads its view.
    const std::vector<std::string>& photoPaths();

    // The user's actions: pick the picture at that place of the grid, pick a given picture
    // (as if it were in the library), or cancel. Picking an index outside the grid does nothing.
    bool pickPhotoAtIndex(size_t);
    // Scrolls the grid to that many points from its top (clamped), as a drag does.
    void scrollGridTo(double offset);
    // The library indexes of the pictures whose cells the grid has now: the ones in view.
    std::vector<size_t> photoIndexesInView() const;
    void pickImage(std::shared_ptr<UIImage>);
    void cancel();

    void loadView() override;

private:
    friend class UIImagePickerGridController;
    UIDelegateReference<UIImagePickerControllerDelegate> m_delegate;
    std::weak_ptr<UIImagePickerGridView> m_grid;
    std::vector<std::string> m_photoPaths;
    bool m_photosRead { false };
    UIImagePickerControllerSourceType m_sourceType { UIImagePickerControllerSourceType::PhotoLibrary };
    bool m_allowsEditing { false };
};

// The device's photo album: the pictures of /var/mobile/Media/DCIM/100APPLE/.
namespace UIPhotoLibrary {
inline constexpr const char* directory = "/var/mobile/Media/DCIM/100APPLE";
// Device paths of the files in the album folder that are pictures, sorted by name.
std::vector<std::string> photoPaths();
// Pictures saved by UIImageWriteToSavedPhotosAlbum in this process.
int savedCount();
}

// Saves the picture into the album as a JPEG file and counts it; the completion runs on the main
// queue afterwards with the image and an error (nullptr on success). A missing image or a
// failed write saves nothing and reports an error.
void UIImageWriteToSavedPhotosAlbum(std::shared_ptr<UIImage>, std::function<void(UIImage*, std::shared_ptr<NSError>)> completion = {});
