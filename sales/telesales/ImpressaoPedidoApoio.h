#pragma once
// The print of a telesales order ("&Pedido"), without the window: the
// named parameters of the report file "Pedido.RAV" in the order the report
// receives them, from the texts the form shows at that moment (memos not
// yet saved included) and the current company's data.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// The texts of the form the print carries.
struct TextosImpressaoApoio {
    QString vendedor, formaPag, tipoCob;
    QString municipio, uf;
    QString municipioEnt, ufEnt, refEnt;
    QString municipioCob, ufCob, refCob;
    int operacao = 0;  // pvopnfcod
    QString obsCli, obsPed, obsPedCom, obsPedMap, obsCob;
    QString ramoAtividade, beneficio;
};

// The company's four header lines: name; "CNPJ:" with its formatted number
// and "  Inscr.Est.:"; street, district, city and state; CEP, phone and fax.
QStringList CabecalhoEmpresaApoio(int empresa);

// Names and values of the print, in the report's order.
void ParametrosImpressaoApoio(const TextosImpressaoApoio &t, const QDateTime &agora, QStringList &nomes,
                              QStringList &valores);

}  // namespace kv
