#pragma once
// What the cheque payment and cancellation screens share: the list of
// documents with its total in the status bar, and the cheque's panel (bank
// account, amount, interest, number, agency, account, issuer, payee).

#include "core/TCriadorSQL.h"

#include <QString>

class QWidget;
class TBitBtn;
class TCriadorLookup;
class TDataSource;
class TDBGrid;
class TEdit;
class TStatusBar;

namespace kv {

struct ChequeProprio;

struct PainelCheque {
    TDBGrid *grade = nullptr;
    TStatusBar *barra = nullptr;
    TEdit *EditCxCod = nullptr, *EditCxDes = nullptr, *EditValor = nullptr, *EditJuros = nullptr,
          *EditNCheque = nullptr, *EditAg = nullptr, *EditCC = nullptr, *EditEmitente = nullptr,
          *EditNominal = nullptr;
    TBitBtn *bbCx = nullptr;
    // The account lookup: it proposes the next cheque number, the agency,
    // the account and the company as issuer.
    TCriadorLookup *lookupCx = nullptr;

    // The nine edits emptied.
    void Limpa() const;
    // A stored cheque's data into the panel, its account found by bank,
    // agency and account and validated as if typed.
    void Mostra(const ChequeProprio &cheque) const;
    // The amount in the status bar's second panel ("##,#00.00").
    void MostraTotal(const QString &texto) const;
};

// The bank account lookup of the cheque screens: description, next cheque
// number, agency, account, the company's name as issuer and, with
// `nominal`, an empty payee.
TProvedorSQL ProvedorContaCheque(bool nominal);

// The list (with the mark column and the remark when `marcacao`) at `y`,
// and the cheque's panel below it.
PainelCheque CriaPainelCheque(QWidget *form, TDataSource *documentos, bool marcacao, int y);

} // namespace kv
