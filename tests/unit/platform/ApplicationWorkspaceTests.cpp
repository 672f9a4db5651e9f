/*
 * Checks LSApplicationWorkspace the way code that knows only class names reaches it through the
 * runtime. readByName looks the class up, sends defaultWorkspace to the class object and
 * allInstalledApplications to the result, and keeps the identifier, localized name and item name
 * of each LSApplicationProxy. The applications come from the property list at registryPath, so the
 * tests write that file to check order, missing names, entries that are not records, and missing
 * or broken files. The last test checks where each method answers and that a send with the wrong
 * return type throws.
 */
#include "tests/unit/TemporaryDeviceRoot.h"

#include "platform/apps/LSApplicationWorkspace.h"
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

namespace {

struct Record {
    std::string identifier;
    std::string localizedName;
    std::string itemName;
    // Defaulted equality lets whole vectors of records be compared in one EXPECT_EQ.
    bool operator==(const Record&) const = default;
};

// What code that knows only the class names reads: every LSApplicationProxy and its names.
std::vector<Record> readByName()
{
    std::vector<Record> records;
    id workspaceClass = objc_getClass("LSApplicationWorkspace")->classObject();
    auto workspace = msgSend<std::shared_ptr<NSObject>()>(workspaceClass, "defaultWorkspace");
    auto applications = msgSend<std::shared_ptr<NSArray>()>(workspace.get(), "allInstalledApplications");
    for (auto& application : *applications) {
        // Entries of any other class are skipped, as such code would skip them.
        if (!object_isKindOfClass(application.get(), objc_getClass("LSApplicationProxy")))
            continue;
        records.push_back({ msgSend<NSString()>(application.get(), "applicationIdentifier"), msgSend<NSString()>(application.get(), "localizedName"),
            msgSend<NSString()>(application.get(), "itemName") });
    }
    return records;
}

void writeRegistry(const std::string& xml)
{
    FileSystem::createDirectory("/var/mobile/Library/Caches", true);
    ASSERT_TRUE(FileSystem::writeFileAtomically(LSApplicationWorkspace::registryPath, xml));
}

TEST(ApplicationWorkspace, RecordsKeepTheirOrderAndMissingNamesReadEmpty)
{
    TemporaryDeviceRoot root;
    writeRegistry(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>applicationIdentifier</key><string>com.example.notes</string><key>localizedName</key><string>Notes</string><key>itemName</key><string>Notes</string></dict>
  <dict><key>applicationIdentifier</key><string>com.example.nameless</string></dict>
  <string>not a record</string>
  <dict><key>localizedName</key><string>No Identifier</string><key>applicationIdentifier</key><integer>7</integer></dict>
  <dict><key>applicationIdentifier</key><string>com.example.item</string><key>itemName</key><string>Item Only</string></dict>
</array></plist>)");
    // Of the five array entries, the string is dropped and four records remain in file order. A
    // missing name, or an identifier stored as an integer, reads as an empty string.
    EXPECT_EQ(readByName(), (std::vector<Record> {
                                { "com.example.notes", "Notes", "Notes" },
                                { "com.example.nameless", "", "" },
                                { "", "No Identifier", "" },
                                { "com.example.item", "", "Item Only" },
                            }));
}

TEST(ApplicationWorkspace, AMissingOrBrokenRegistryListsNothing)
{
    TemporaryDeviceRoot root;
    EXPECT_TRUE(readByName().empty());
    // An empty file, unparseable text and a dictionary root where an array belongs all list
    // nothing.
    for (const char* bytes : { "garbage", "<plist><dict/></plist>", "" }) {
        writeRegistry(bytes);
        EXPECT_TRUE(readByName().empty()) << bytes;
    }
}

TEST(ApplicationWorkspace, ClassMethodsAreFoundOnlyThroughTheClass)
{
    id workspaceClass = objc_getClass("LSApplicationWorkspace")->classObject();
    EXPECT_TRUE(respondsToSelector(workspaceClass, "defaultWorkspace"));
    // allInstalledApplications answers only on an instance, and defaultWorkspace only on the
    // class.
    EXPECT_FALSE(respondsToSelector(workspaceClass, "allInstalledApplications"));
    auto workspace = msgSend<std::shared_ptr<NSObject>()>(workspaceClass, "defaultWorkspace");
    EXPECT_FALSE(respondsToSelector(workspace.get(), "defaultWorkspace"));
    EXPECT_EQ(workspace->className(), "LSApplicationWorkspace");
    // allInstalledApplications returns an array, so sending it typed as returning NSString throws
    // ObjCException.
    EXPECT_THROW(msgSend<NSString()>(workspace.get(), "allInstalledApplications"), ObjCException) << "a send with the wrong type is refused";
}

}
