#pragma once
// The rules of the wholesale goals and campaigns: the four goal types with
// their kinds and lists, the targets written by key, the sales analysis of
// a seller over the invoiced lines, and the copy of a goal's targets.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TDataSet;

namespace kv {

// The goal types, in the order of the screen's list.
enum TipoMetaAtac : int { tmaEmpresaRca, tmaRcaDistribuicao, tmaRcaCategoria, tmaRca };

// The text of the type in the list ("Empresa / RCA" ...).
QStringList TiposMetaAtac();
quint8 GrupoDoTipoAtac(int tipo);
quint8 ItemDoTipoAtac(int tipo);
// The type a goal stored with these labels has; -1 for another pair.
int TipoAtacDosRotulos(const QString &grupo, const QString &item);

// The three targets, and the nine target columns in the order of the
// statements (value, kind, prize of each target).
const QStringList &AlvosAtac();
const QStringList &ColunasAlvoAtac();

// A statement and the values of its positional parameters.
struct ConsultaAtac {
    QString sql;
    QVariantList valores;
};

// The group records of the type: the company, the active sellers, or the
// single group 0 "TODAS AS EMPRESAS".
ConsultaAtac SqlGruposAtac(int tipo, int empresa);
// Every pair of group and item record of the type with the targets of
// goal `codigo`; for a new goal (code 0) with empty targets.
ConsultaAtac SqlItensAtac(int tipo, int codigo, int empresa);

// Before a save: every row with a target above 0 (of every group) must
// have that target's kind: "Informe o tipo do valor.", "Informe o tipo da
// P.Produto." or "Informe o tipo da P.Cliente.". The list stops on the
// first row refused.
void ConfereTiposAtac(TDataSet &itens);
// The rows the list shows (its changed rows), those with a target above 0,
// written by key into metai (insert, or update of the stored pair). Rows
// without a target are never written nor deleted.
void GravaAlvosAtac(TDataSet &itens, int codigo);

// What the sales analysis of the selected item row reads.
struct FiltroAnaliseAtac {
    int tipo = 0;
    int rca = 0;
    int distribuicao = 0;
    int categoria = 0;
    int empresa = 0;
    QDate inicio;
    QDate fim;
    // The server's date: the current month's sales run up to it.
    QDate hoje;
};
// The analysis of the item row of that type and group (the seller, and the
// distribution or category, that the row stands for).
FiltroAnaliseAtac FiltroDaLinhaAtac(int tipo, int grupo, int item, int empresa);
ConsultaAtac SqlAnaliseAtac(const FiltroAnaliseAtac &f);

} // namespace kv
