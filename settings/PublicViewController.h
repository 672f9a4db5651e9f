#pragma once

#include "InformationPage.h"

#include "platform/ui/UILongPressGestureRecognizer.h"

// The promotion page: a code to scan (isPublic) or the maker's other account, and a long press
// on the picture that saves it to the photo album. Its texts are the maker's, in Chinese only.
class PublicViewController : public InformationPage {
public:
    static constexpr const char* publicPicture = "public.jpeg";
    static constexpr const char* socialPicture = "public2.jpeg";
    static constexpr const char* publicText = "微信公众号：Quillmoor。长按图片保存到相册，用微信扫一扫即可关注。";
    static constexpr const char* socialText = "微博：@Quillmoor。长按图片保存到相册，扫码即可关注。";

    bool isPublic() const { return m_isPublic; }
    void setIsPublic(bool isPublic) { m_isPublic = isPublic; }

    void viewDidLoad() override;
    void handleLongPress(UILongPressGestureRecognizer*);

private:
    void offerToSave(UILongPressGestureRecognizer*);
    void saveImageToAlbum();

    bool m_isPublic { false };
};
