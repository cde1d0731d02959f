#include "application.h"
#include "counterwindow.h"

int main(int argc, char *argv[]) { return form::runProgram<counter::CounterWindow>(argc, argv, "Tallyo"); }
