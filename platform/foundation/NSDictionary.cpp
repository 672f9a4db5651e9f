/*
 * Forwards each call to PropertyList unchanged. The atomically argument of writeToFile is dropped,
 * so writing does not depend on it.
 */
#include "platform/foundation/NSDictionary.h"

std::shared_ptr<const PlistDictionary> NSDictionary::dictionaryWithContentsOfFile(std::string_view path)
{
    return PropertyList::dictionaryWithContentsOfFile(path);
}

NSDictionary::Reading NSDictionary::dictionaryWithContentsOfURL(std::string_view path)
{
    return PropertyList::readDictionary(path);
}

bool NSDictionary::writeToFile(const PlistDictionary& dictionary, std::string_view path, bool, NSFilePosixPermissions permissions)
{
    return PropertyList::writeToFile(dictionary, path, permissions);
}
