#pragma once
// Copying the routine rights (priv rows) of one login to another, either
// adding the routines the target lacks or replacing all of its rights.
// Special rights and companies are not copied.

#include <QString>

class TServicoUsrCopiarPermissoes
{
public:
    TServicoUsrCopiarPermissoes(const QString &origem, const QString &destino);

    // With `adicionar`, the target keeps its rows and gets every routine of
    // the source it does not have, with the source's three flags; without,
    // it ends with exactly the source's rows. An empty login raises.
    void Copiar(bool adicionar);

private:
    QString m_origem;
    QString m_destino;
};
