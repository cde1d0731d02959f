/*
 * Runs the program with the slot window and returns its result.
 */
#include "qt/application.h"
#include "slotwindow.h"

int main(int argc, char *argv[]) { return form::runProgram<slot::SlotWindow>(argc, argv, "Reelora"); }
