#pragma once
// The summary panels of the main form ("Informações Gerais"): counts of the
// company's pending work, each shown only to users with the right to act on
// it and only when there is something to do.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

struct InformacaoGeral {
    QString painel;               // name of the panel on the main form
    std::optional<bool> visivel;  // empty: the panel is left as it is
    QString texto;                // "Existe(m) " + count + ending, or the memo's lines
    int altura = 0;               // the cash panel's height, 0 for the others
};

// The panels in the order they are evaluated.
QList<InformacaoGeral> CalculaInformacoesGerais();
// Whether the login has a rights row for the routine (every right for the
// support login).
bool TemDireitoRotina(const QString &rotina);

} // namespace kv
