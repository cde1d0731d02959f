#include "counterwindow.h"
#include "qt/application.h"
#include "racewindow.h"
#include "slotwindow.h"

#include <cstring>

// One module for the three programs, so that a page that has loaded one has
// loaded them all: the page names the program to run as the first argument.
int main(int argc, char *argv[])
{
    const char *program = argc > 1 ? argv[1] : "";
    if (std::strcmp(program, "Reelora") == 0)
        return form::runProgram<slot::SlotWindow>(argc, argv, "Reelora");
    if (std::strcmp(program, "Tallyo") == 0)
        return form::runProgram<counter::CounterWindow>(argc, argv, "Tallyo",
                                                        form::TextBeforeMapping::LaidOut);
    return form::runProgram<race::RaceWindow>(argc, argv, "Scurrix");
}
