#include "TlsContext.h"

#include <QSslSocket>
// The private headers use Qt's keywords, which this project switches off.
#define emit Q_EMIT
#include <QtNetwork/private/qsslsocket_p.h>
#undef emit

TlsContext::TlsContext() = default;
TlsContext::~TlsContext() = default;

void TlsContext::lend(QSslSocket *socket) const
{
    if (m_context) QSslSocketPrivate::checkSettingSslContext(socket, m_context);
}

void TlsContext::keep(QSslSocket *socket)
{
    if (!m_context) m_context = QSslSocketPrivate::sslContext(socket);
}

bool TlsContext::resumed(const QSslSocket *socket)
{
    const auto *d = static_cast<const QSslSocketPrivate *>(QObjectPrivate::get(socket));
    return socket->isEncrypted() && d->configuration.peerSessionShared;
}
