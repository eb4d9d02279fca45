// Process entry. The show exits with 0 whatever happened while it played; a bad command line exits
// with 2 and a check of the data folder with 0 or 1.
#include <SDL2/SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/VideoDriver.h"
#include "demo/DataFolder.h"
#include "demo/OptionText.h"
#include "demo/Selvara.h"
#include "demo/ShowOptions.h"
#include "engine/core/HeapRetention.h"

#include <unistd.h>

int main(int argc, char** argv) {
    greyfern::retainFreedHeap();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const selvara::ShowOptionsResult parsed = selvara::parseShowOptions(args, selvara::Selvara::LastBeat);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "selvara: %s (try --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(selvara::showUsage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(selvara::versionText("selvara").c_str(), stdout);
        return 0;
    }

    greyfern::chooseVideoDriver();

    // The show reads every file as "data/..." from the folder holding its data folder (beside the
    // executable or in the installed tree), wherever it is started from.
    const std::string executableDirectory = selvara::runningExecutableDirectory();
    if (selvara::findDataFolderParent(executableDirectory).empty()) {
        std::fprintf(stderr, "selvara: %s\n", selvara::missingDataFolderMessage(executableDirectory).c_str());
        if (parsed.options.check) return 1;
    }
    const std::string dataFolderParent = selvara::Selvara::resolveDataPath("");
    if (!dataFolderParent.empty() && chdir(dataFolderParent.c_str()) != 0)
        perror("selvara: cannot enter the data folder's parent");
    auto* show = new selvara::Selvara();
    show->setOptions(parsed.options);
    int status = 0;
    if (parsed.options.check)
        status = show->checkData();
    else
        show->run();
    delete show;
    SDL_Quit();
    return status;
}
