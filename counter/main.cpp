#include "counterwindow.h"
#include "qt/application.h"

// Its text box lays out its text when it is made.
int main(int argc, char *argv[])
{
    return form::runProgram<counter::CounterWindow>(argc, argv, "Tallyo", form::TextBeforeMapping::LaidOut);
}
