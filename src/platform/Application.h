#pragma once

#include <QString>

// The running program: where it lives, and how it ends.
class Application
{
public:
    virtual ~Application() = default;

    // The folder that holds the executable; empty when it cannot be named.
    virtual QString folder() const = 0;
    // Ends the program at once (after the current handler returns).
    virtual void endProgram() = 0;
};
