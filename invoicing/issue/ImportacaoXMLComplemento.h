#pragma once
// Reading a supplier's NF-e XML into an entry complement: the checks of the
// file (a known NF-e, not stored yet, from a registered supplier, addressed
// to this company, every product known under the base invoice), and, when
// they all pass, what goes into the items and the header. The file is
// untrusted: whatever it holds ends in the log, never in a statement's text.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kv {

struct LinhaXMLComplemento {
    QString texto;
    int tipo = 0;  // 0 black, 1 red, 3 green (the log window's kinds)
};

struct ItemXMLComplemento {
    int produto = 0;
    int embalagem = 0;
    QVariantMap define;  // column → value set
    QVariantMap soma;    // column → value added to what the row holds
};

struct XMLComplemento {
    bool valido = false;
    QList<LinhaXMLComplemento> log;
    int numero = 0;
    QString serie;
    QDateTime emissao, saida;
    QVariantMap nfe;     // access key and protocol columns of the nfe row
    QVariantMap totais;  // the header totals, shown only
    QList<ItemXMLComplemento> itens;
};

// Reads `arquivo` for the complement of base invoice `base` whose partner
// is `parceiro`, in the current company.
XMLComplemento LeXMLComplemento(const QString &arquivo, int base, int parceiro);

} // namespace kv
