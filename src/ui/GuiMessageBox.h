#pragma once

// Shows the boxes of the MessageBox module as real dialogs.
namespace GuiMessageBox {
void install();
}
