#pragma once

#include "platform/apps/SystemApplications.h"
#include "platform/foundation/NSArray.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <map>

struct _cairo_surface;
#include <memory>
#include <string>
#include <vector>

// The home screen as a person sees it: the installed apps' icons with their names in pages of
// a grid over the wallpaper, page dots when there is more than one page, and a dock. What it
// shows is the application registry's content plus the system's own Settings app.

// Where an app's icon lives on the device.
std::string SBIconImagePath(const std::string& bundleIdentifier);
// The app's icon, or a plain tile with its initial when it ships none.
std::shared_ptr<UIImage> SBIconImage(const std::string& bundleIdentifier, const std::string& name);
// The colour an app is known by: its icon's, near the top where the glyph rarely reaches.
UIColor SBIconTint(const UIImage&);

struct SBHomeScreenApp {
    std::string bundleIdentifier;
    std::string name;
};

// The grid's geometry for a screen: a small pure function, so that every device size can be
// checked in a table.
struct SBHomeScreenMetrics {
    int columns { 4 };
    int rows { 5 };
    double iconSize { 60 };
    // How far a name may run out beside its icon: half the gap to the next one, at most.
    double labelOverhang { 10 };
    // An icon and its name: the square, then the label under it.
    CGSize cell;
    // The area the rows spread over, and the dock's rounded plate.
    CGRect grid;
    CGRect dock;
    double pageDotsY { 0 };

    int appsPerPage() const { return columns * rows; }
    // The cell of the nth icon of a page, in screen points.
    CGRect cellFrame(int indexOnPage) const;
    // The cell of the nth icon of the dock (of `count`).
    CGRect dockCellFrame(int index, int count) const;
    static SBHomeScreenMetrics forScreen(CGSize screen, double statusBarHeight);
};

class SBHomeScreenView : public UIView {
public:
    static constexpr const char* settingsIdentifier = SystemApplications::settings;
    static constexpr int dockCapacity = 4;

    SBHomeScreenView(CGRect frame, double statusBarHeight);
    ~SBHomeScreenView() override;
    SBHomeScreenView(const SBHomeScreenView&) = delete;
    SBHomeScreenView& operator=(const SBHomeScreenView&) = delete;

    // Reads the registry again and, when it changed, lays the icons out; the page shown stays
    // when it still exists.
    void reloadIcons();
    const std::vector<SBHomeScreenApp>& dockApps() const { return m_dock; }
    const std::vector<SBHomeScreenApp>& pageApps() const { return m_apps; }
    int pageCount() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int);

    // Called with the bundle identifier of the icon a finger tapped.
    std::function<void(const std::string&)> launchHandler;

    void drawRect(CGContextRef, CGRect) override;
    void touchesBegan(const UITouchSet&, const UIEvent*) override;
    void touchesMoved(const UITouchSet&, const UIEvent*) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override;

private:
    std::shared_ptr<UIView> makeIcon(const SBHomeScreenApp&, CGRect cell, bool inDock);
    std::string appAt(CGPoint) const;
    void layoutPages();
    void layoutPageDots();

    SBHomeScreenMetrics m_metrics;
    std::vector<SBHomeScreenApp> m_apps;
    std::vector<SBHomeScreenApp> m_dock;
    // The registry's list the icons were made from, and the icons of the pages built.
    std::shared_ptr<NSArray> m_registry;
    std::map<int, std::vector<std::shared_ptr<UIView>>> m_pageIcons;
    std::shared_ptr<UIView> m_pages;
    std::shared_ptr<UIView> m_dockView;
    std::shared_ptr<UIView> m_pageDots;
    int m_page { 0 };
    _cairo_surface* m_wallpaper { nullptr };
    double m_wallpaperScale { 0 };
    CGPoint m_touchStart;
    double m_touchTravel { 0 };
};
