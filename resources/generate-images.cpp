// Build tool: draws the pictures installed with the two deliverables, and (on request) the
// picture fixtures of the tests. Everything is drawn from code so that the artwork has a
// known origin and can be regenerated at any size.
//
//   quillmoor-generate-images PAYLOAD_DIR SYSTEM_DIR   the package's pictures, and the app
//                                                      icons of the stand-in device
//   quillmoor-generate-images --fixtures DIR           the test pictures (committed, run by hand)
//   quillmoor-generate-images --photos DIR             phone photos and hostile JPEGs, written by
//                                                      the tests when they run (too large to commit)

#include "resources/images/HomeIcons.h"
#include "resources/images/LockArt.h"
#include "resources/images/TestFixtures.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool ok = false;
    // The package's pictures, then the stand-in device's own: the apps' icons.
    if (args.size() == 2 && args[0] == "--fixtures")
        ok = TestFixtures::generate(args[1]);
    else if (args.size() == 2 && args[0] == "--photos")
        ok = TestFixtures::generatePhotos(args[1]);
    else if (args.size() == 2)
        ok = LockArt::generate(args[0]) && HomeIcons::generate(args[1]);
    else {
        std::fprintf(stderr, "usage: %s PAYLOAD_DIR SYSTEM_DIR | --fixtures DIR | --photos DIR\n", argv[0]);
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "%s: some pictures could not be written\n", argv[0]);
    return ok ? 0 : 1;
}
