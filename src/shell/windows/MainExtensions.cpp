/*
 * Holds the one MainExtensions of the process, created on first use.
 */
#include "MainExtensions.h"

MainExtensions &MainExtensions::Current()
{
    static MainExtensions extensions;
    return extensions;
}
