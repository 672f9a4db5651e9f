/*
 * Picks each message's English or Chinese text by the english flag; any process name other than
 * settings gets the home screen's text.
 */
#include "window/DeviceTexts.h"

namespace DeviceTexts {

std::string hostStopped(const std::string& process, bool english)
{
    if (process == "settings")
        return english ? "Settings stopped. Restarting…" : "设置已停止。正在重新启动…";
    return english ? "The home screen stopped. Restarting…" : "主屏幕已停止。正在重新启动…";
}

std::string logAt(const std::string& path, bool english) { return (english ? "Its log: " : "日志：") + path; }

}
