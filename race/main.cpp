/*
 * Hands the race window to the shared program runner under its title.
 */
#include "qt/application.h"
#include "racewindow.h"

int main(int argc, char *argv[]) { return form::runProgram<race::RaceWindow>(argc, argv, "Scurrix"); }
