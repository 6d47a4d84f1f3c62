#include "finance/RegistroFinanceiro.h"

#include "core/TFormExc.h"
#include "finance/cash/TFormAcertoCX.h"
#include "finance/cash/TFormCx.h"
#include "finance/cash/TFormEstFechCX.h"
#include "finance/cash/TFormEstornoCaixa.h"
#include "finance/cash/TFormFechCX.h"
#include "finance/cash/TFormLancCXMV.h"
#include "finance/cash/TFormTCxMV.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "finance/cash/TFormTransfCaixa.h"
#include "finance/cash/TFrmCanCheque.h"
#include "finance/cash/TFormEstCustCheque.h"
#include "finance/cash/TFormCustCheque.h"
#include "finance/cash/TFormDevDoc.h"
#include "finance/cash/TFormReapDoc.h"
#include "finance/receivables/TFormEstAnt.h"
#include "finance/cash/TFrmPagCheque.h"
#include "finance/cash/TServicoEstornoLancamentoMovCaixa.h"
#include "finance/receivables/TFormBaiEst.h"
#include "finance/receivables/TFormBaiEstCR.h"
#include "finance/receivables/TFormAntTit.h"
#include "finance/receivables/TFormBaiVale.h"
#include "finance/receivables/TFormBorDoc.h"
#include "finance/receivables/TFormConcCartao.h"
#include "finance/receivables/TFormGerCartDoc.h"
#include "finance/receivables/TFormEstProtesto.h"
#include "finance/receivables/TFormLancVale.h"
#include "finance/receivables/TFormProtesta.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/receivables/TFormRenDocCReceb.h"
#include "finance/receivables/TFormRenDocVale.h"
#include "finance/receivables/TFormBoleto.h"
#include "finance/receivables/TFormCPRRec.h"
#include "finance/receivables/TFormContrCob.h"
#include "finance/receivables/TFrmRelBol.h"
#include "finance/receivables/TFormImprBol.h"
#include "finance/receivables/TFormImprDP.h"
#include "finance/receivables/TFormImprPromissoria.h"
#include "finance/receivables/TFormCReceb.h"
#include "finance/receivables/TFormCRecebCad.h"
#include "finance/receivables/TFormECartaPr.h"
#include "finance/receivables/TFormRelFin.h"
#include "finance/receivables/TFormEf.h"
#include "finance/receivables/TFormGrupo_Conta.h"
#include "finance/receivables/TFormTB.h"
#include "finance/receivables/TFormTBon.h"
#include "finance/receivables/TFormTC.h"
#include "finance/receivables/TFormTransfCart.h"
#include "finance/payables/TFormBaiEstCP.h"
#include "finance/receivables/TFrmCxVarejo.h"
#include "finance/payables/TFormCPRPag.h"
#include "finance/payables/TFormPagDoc.h"
#include "finance/payables/TFormRenDocCPag.h"
#include "finance/payables/TFormConfConta.h"
#include "finance/payables/TFormFolhaPagamento.h"
#include "finance/payables/TFormFolhaPagamentoCompleta.h"
#include "finance/payables/TFormBalanco_Gerencial.h"
#include "finance/payables/TFormConta.h"
#include "finance/payables/TFormDemContas.h"
#include "finance/payables/TFormFluxoCaixa.h"
#include "finance/payables/TFormGrupoPrinc.h"
#include "finance/payables/TFormCpagAprov.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasFinanceiro()
{
    // Subsystem 13: cash registers and movements.
    RegistraTela(QStringLiteral("TFormCx"), TelaDe(FormCx));
    RegistraTela(QStringLiteral("TFormDevDoc"), TelaDe(FormDevDoc));
    RegistraTela(QStringLiteral("TFormEstAnt"),
                 TelaDe<TFormEstAnt>(FormEstAnt, [](TFormEstAnt &f, const QVariant &modo) { f.Modo = modo.toString(); }));
    RegistraTela(QStringLiteral("TFormReapDoc"), TelaDe(FormReapDoc));
    RegistraTela(QStringLiteral("TFormCustCheque"),
                 TelaDe<TFormCustCheque>(FormCustCheque,
                                         [](TFormCustCheque &f, const QVariant &modo) { f.Modo = modo.toString(); }));
    RegistraTela(QStringLiteral("TFormEstCustCheque"),
                 TelaDe<TFormEstCustCheque>(FormEstCustCheque,
                                            [](TFormEstCustCheque &f, const QVariant &modo) { f.Modo = modo.toString(); }));
    RegistraTela(QStringLiteral("TFormTCxMV"), TelaDe(FormTCxMV));
    RegistraTela(QStringLiteral("TFormEstornoCaixa"), TelaDe(FormEstornoCaixa));
    RegistraTela(QStringLiteral("TFormLancCXMV"), TelaDe(FormLancCXMV));
    RegistraTela(QStringLiteral("TFormFechCX"), TelaDe(FormFechCX));
    RegistraTela(QStringLiteral("TFormEstFechCX"), TelaDe(FormEstFechCX));
    RegistraTela(QStringLiteral("TFormAcertoCX"), TelaDe(FormAcertoCX));
    RegistraTela(QStringLiteral("TFrmExtrMovCx"), TelaDe(FrmExtrMovCx));
    // Own cheques: payment, cancellation, and the transfers between registers.
    RegistraTela(QStringLiteral("TFrmPagCheque"), TelaDe(FrmPagCheque));
    RegistraTela(QStringLiteral("TFrmCanCheque"), TelaDe(FrmCanCheque));
    RegistraTela(QStringLiteral("TFormTransfCaixa"), TelaDe(FormTransfCaixa));
    // The retail cash desk of counter sales.
    RegistraTela(QStringLiteral("TFrmCxVarejo"), TelaDe(FrmCxVarejo));

    // Subsystem 14: the accounts of the automatic postings.
    RegistraTela(QStringLiteral("TFormConfConta"), TelaDe(FormConfConta));
    RegistraTela(QStringLiteral("TFormFolhaPagamento"), TelaDe(FormFolhaPagamento));
    RegistraTela(QStringLiteral("TFormFolhaPagamentoCompleta"), TelaDe(FormFolhaPagamentoCompleta));
    // The chart of management accounts and its main groups.
    RegistraTela(QStringLiteral("TFormConta"), TelaDe(FormConta));
    RegistraTela(QStringLiteral("TFormGrupoPrinc"), TelaDe(FormGrupoPrinc));
    RegistraTela(QStringLiteral("TFormFluxoCaixa"), TelaDe(FormFluxoCaixa));
    RegistraTela(QStringLiteral("TFormDemContas"), TelaDe(FormDemContas));
    RegistraTela(QStringLiteral("TFormBalanco_Gerencial"), TelaDe(FormBalanco_Gerencial));
    // Payable titles and the approval of pending ones.
    RegistraTela(QStringLiteral("TFormCPRPag"), TelaDe(FormCPRPag));
    RegistraTela(QStringLiteral("TFormCpagAprov"), TelaDe(FormCpagAprov));
    // The letters of extended due dates.
    RegistraTela(QStringLiteral("TFormECartaPr"), TelaDe(FormECartaPr));
    // The financial report of the side the menu names; an open one keeps its own.
    RegistraTela(QStringLiteral("TFormRelFin"),
                 TelaDe<TFormRelFin>(FormRelFin, [](TFormRelFin &f, const QVariant &modo) { f.Modo = modo.toString(); }));
    // The reversal of payable write-offs.
    RegistraTela(QStringLiteral("TFormBaiEstCP"), TelaDe(FormBaiEstCP));
    // The payment with received documents.
    RegistraTela(QStringLiteral("TFormPagDoc"), TelaDe(FormPagDoc));
    // The renegotiation of payables.
    RegistraTela(QStringLiteral("TFormRenDocCPag"), TelaDe(FormRenDocCPag));

    // Subsystem 12: collection types, bank slips and the small finance registers.
    RegistraTela(QStringLiteral("TFormTC"), TelaDe(FormTC));
    RegistraTela(QStringLiteral("TFormBoleto"), TelaDe(FormBoleto));
    RegistraTela(QStringLiteral("TFormTB"), TelaDe(FormTB));
    RegistraTela(QStringLiteral("TFormTBon"), TelaDe(FormTBon));
    RegistraTela(QStringLiteral("TFormGrupo_Conta"), TelaDe(FormGrupo_Conta));
    // The settlement of delivered loadings.
    RegistraTela(QStringLiteral("TFormEf"), TelaDe(FormEf));
    // The reversal of receivable write-offs.
    RegistraTela(QStringLiteral("TFormBaiEstCR"), TelaDe(FormBaiEstCR));
    // The write-off of employee vouchers.
    RegistraTela(QStringLiteral("TFormBaiVale"), TelaDe(FormBaiVale));
    // The advance of receivables.
    RegistraTela(QStringLiteral("TFormAntTit"), TelaDe(FormAntTit));
    // Employee vouchers and their lists.
    RegistraTela(QStringLiteral("TFormLancVale"), TelaDe(FormLancVale));
    // The protest of receivables and the return of protest states.
    RegistraTela(QStringLiteral("TFormProtesta"), TelaDe(FormProtesta));
    RegistraTela(QStringLiteral("TFormEstProtesto"), TelaDe(FormEstProtesto));
    // The write-off of the side the menu names.
    RegistraTela(QStringLiteral("TFormBaiRC"),
                 TelaDe<TFormBaiRC>(FormBaiRC, [](TFormBaiRC &f, const QVariant &modo) {
                     if (!modo.toString().isEmpty())
                         f.Lado = modo.toString();
                 }));
    // Receivable titles launched by hand; the entry screen has no menu key
    // (the receivables consultation opens it by class name).
    RegistraTela(QStringLiteral("TFormCPRRec"), TelaDe(FormCPRRec));
    RegistraTela(QStringLiteral("TFormContrCob"), TelaDe(FormContrCob));
    RegistraTela(QStringLiteral("TFrmRelBol"), TelaDe(FrmRelBol));
    RegistraTela(QStringLiteral("TFormImprBol"), TelaDe(FormImprBol));
    RegistraTela(QStringLiteral("TFormImprDP"), TelaDe(FormImprDP));
    RegistraTela(QStringLiteral("TFormImprPromissoria"), TelaDe(FormImprPromissoria));
    RegistraTela(QStringLiteral("TFormCRecebCad"), TelaDe(FormCRecebCad));
    // The receivables consultation, where marked documents are settled.
    RegistraTela(QStringLiteral("TFormCReceb"), TelaDe(FormCReceb));
    // The renegotiation of receivables.
    RegistraTela(QStringLiteral("TFormRenDocCReceb"), TelaDe(FormRenDocCReceb));
    // The reversal through the document module, of the side the menu names.
    RegistraTela(QStringLiteral("TFormBaiEst"),
                 TelaDe<TFormBaiEst>(FormBaiEst, [](TFormBaiEst &f, const QVariant &modo) { f.Lado = modo.toString(); }));
    // The reconciliation of card receivables.
    RegistraTela(QStringLiteral("TFormConcCartao"), TelaDe(FormConcCartao));
    // The renegotiation of vouchers.
    RegistraTela(QStringLiteral("TFormRenDocVale"), TelaDe(FormRenDocVale));
    // The portfolio transfer, and the portfolio management of the side the
    // menu names (one instance, whatever the mode).
    RegistraTela(QStringLiteral("TFormTransfCart"), TelaDe(FormTransfCart));
    RegistraTela(QStringLiteral("TFormGerCartDoc"),
                 TelaDe<TFormGerCartDoc>(FormGerCartDoc, [](TFormGerCartDoc &f, const QVariant &modo) {
                     if (!modo.toString().isEmpty())
                         f.Modo = modo.toString();
                 }));
    // The bordereaux of documents, of the side the menu names.
    RegistraTela(QStringLiteral("TFormBorDoc"), TelaDe<TFormBorDoc>(FormBorDoc, [](TFormBorDoc &f, const QVariant &modo) {
                     if (!modo.toString().isEmpty())
                         f.Modo = modo.toString();
                 }));

    // A manual cash movement is deleted by reversing it (and the other half
    // of a transfer); the screen's list is read again afterwards.
    RegistraExclusao(QStringLiteral("formlanccx"),
                     {[](const TExclusao &e) {
                          TServicoEstornoLancamentoMovCaixa().Estornar(e.EmpresaDocumento, e.Codigo, e.Observacao,
                                                                       e.Motivo);
                      },
                      [](const TExclusao &e) {
                          if (TDataSet *ds = e.Fonte ? e.Fonte->DataSet() : nullptr) {
                              ds->Close();
                              ds->Open();
                          }
                      }});
}

} // namespace kv
