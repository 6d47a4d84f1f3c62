#pragma once
// The title and instalment data modules: one title (table cpr) by its code
// and company, and its instalments (cprpg). Code that makes titles (freight
// bills, payables of services, payroll) inserts the title, then each
// instalment through getCprpg(), and saves the title: the title and its
// instalments are written in one transaction. A title is cancelled with its
// instalments and documents when what generated it is cancelled, and
// reactivated when that cancellation is reversed. Nothing here is bound to
// one side: receivables and payables alike.
//
// Created with kv::CriaDataModule by the routine that uses them, and freed
// by it.

#include "core/TDataModuleBase.h"

#include <QString>

class TDMDoc;

// One instalment, or the instalments of one title opened with a filter.
class TDMCprpg : public TDataModuleBase
{
public:
    explicit TDMCprpg(QObject *dono);

    // Named in the module's messages.
    const QString Entidade = QStringLiteral("o Conta ");

    // The current instalment to 'X' and saved; the save's result.
    bool CancelarParcela();
};

class TDMCPR : public TDataModuleBase
{
public:
    explicit TDMCPR(QObject *dono);

    // Named in the module's messages.
    const QString Entidade = QStringLiteral("o Conta ");

    // The instalments of the loaded title, opened at the first call with the
    // title's code and company at that moment; owned by this module's owner.
    TDMCprpg *getCprpg();
    // Every instalment of the loaded title to 'X', then every document linked
    // to them cancelled (a settled one gets its reversal posting), in one
    // transaction.
    void CancelaTitulo();
    // Every instalment of the loaded title back to 'E' when a document is
    // linked to it (the document restored first) and to 'A' otherwise, its
    // remark cleared, in one transaction. A document whose register is
    // closed refuses the whole reactivation.
    void ReativarParcelas();

protected:
    void GravarDependentes() override;

private:
    TDMDoc *Documento();

    TDMCprpg *m_cprpg = nullptr;
    TDMDoc *m_doc = nullptr;
    // The owner of the module's own transactions.
    const char m_lote = 0;
};
