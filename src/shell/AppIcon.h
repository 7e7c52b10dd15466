#pragma once

#include <QIcon>

// The application's icon (drawn from data/art/app/wendril.svg at build time).
namespace AppIcon {
QIcon icon();
}
