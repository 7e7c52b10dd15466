#pragma once

#include "HubSettings.h"

#include <QStringList>

// "wendrilhub admin COMMAND ...": schools, school users, web addresses and the version text.
// Passwords are read from standard input, never from the command line. Returns the exit code.
int runAdmin(const HubSettings &settings, const QStringList &arguments);

class IniFile;
// Writes how the trainer reaches this deployment into [Server] of its Install.ini: the
// certificate's fingerprint to pin, or Transport=plain for plain TCP on loopback.
bool writeServerIdentity(const HubSettings &settings, IniFile &installation);

// Largest school logo the admin command takes: a reply carries it whole.
inline constexpr qint64 MaxLogoBytes = 1024 * 1024;
