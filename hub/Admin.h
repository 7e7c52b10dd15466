#pragma once

#include "HubSettings.h"

#include <QStringList>

// "wendrilhub admin COMMAND ...": schools, school users, web addresses and the version text.
// Passwords are read from standard input, never from the command line. Returns the exit code.
int runAdmin(const HubSettings &settings, const QStringList &arguments);
