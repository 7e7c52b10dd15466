#include "Query.h"

void Query::reset()
{
    m_open = false;
    clearRows();
    m_changed = 0;
    m_error.clear();
}

void Query::close()
{
    const QString error = m_error;
    reset();
    m_error = error;
}
