/*
 * Hands the held bytes to FileSystem::writeFileAtomically; the atomically flag is ignored.
 */
#include "platform/foundation/NSData.h"

bool NSData::writeToFile(std::string_view path, bool, NSFilePosixPermissions permissions) const
{
    return FileSystem::writeFileAtomically(path, m_bytes, permissions);
}
