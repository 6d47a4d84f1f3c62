#pragma once
// The customer of a telesales attendance: the partner row, its customer row
// and the dependent rows (references and bank references, editable; the
// collection types, alternative representatives and credit protections, read
// only), with the checks before the partner is posted and the save that
// writes partner, customer, bank references and references in one
// transaction. A failure anywhere rolls everything back and leaves the rows
// in edit with what was typed, so the attendant corrects and saves again.
//
// The attendance form binds its controls to these datasets and fills the
// few values kept outside them (memos, the benefit and satisfaction combos)
// through the members below.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

#include <functional>

class CadastroApoio
{
public:
    CadastroApoio();
    ~CadastroApoio();

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryCli;
    TUpdateSQL UsCli;
    TDataSource DsCli;
    TQuery QueryCliR;
    TDataSource DsCliR;
    TQuery QueryCliBan;
    TDataSource DsCliBan;
    TQuery QueryCliTC;
    TDataSource DsCliTC;
    TQuery QueryCliRCA;
    TDataSource DsCliRCA;
    TQuery QueryCliPCred;
    TDataSource DsCliPCred;
    TQuery Qcpf;
    TDataSource DScpf;

    // --- what the form supplies
    // Shows the partners of Qcpf ("Cadastros Já Existentes") and returns the
    // chosen code, 0 when left without a choice.
    std::function<int()> EscolheCadastro;
    // The order's representative (pvparcod), 0 when there is no order.
    std::function<int()> RCAPedido;
    // Runs after the customer rows were reopened (descriptions, statement).
    std::function<void()> AposCarregarCliente;
    // The leading code of the benefit combo's item ("" for none) and the
    // satisfaction index (-1 for none), read before the customer is posted.
    std::function<QString()> TextoBeneficio;
    std::function<int()> IndiceSatisfacao;

    // The three plain memos and the texts they had when loaded.
    QString ObsCliente, RefEntrega, RefCobranca, BloqueioObs;
    QString ObsClienteLida, RefEntregaLida, RefCobrancaLida;

    // --- loading
    // Reopens the partner on the code (0: an empty partner) and, through
    // its after-scroll, the customer and its dependent rows.
    void AbreParceiro(int codigo);
    int CodigoCliente() const;

    // --- editing
    void Novo();
    // Puts the customer in edit under the in-use mark; false (after the
    // message naming the holder) when any user, this one included, holds it.
    bool Alterar();
    // Posts the partner: its checks, then the one-transaction save. False
    // when a check refused it or the save failed (the rows stay in edit).
    bool Grava();
    // The same inside a save that owns the transaction (the attendance):
    // the partner posted and its rows written, errors raised to the caller;
    // after the caller's commit ConcluiGravacao empties the caches and
    // reloads, after its rollback RetomaEdicao puts the partner back in
    // edit with everything still pending.
    void GravaNaTransacao();
    void ConcluiGravacao();
    void RetomaEdicao();
    void Cancela();
    bool Editando() const;
    // The CNPJ/CPF typed: looks for other partners with the same number and
    // loads the one the user chooses.
    void VerificaCNPJCPFExistente();
    void CopiaEnderecoEntregaCobranca();
    void CopiaEnderecoCadastroEntrega();
    // The leading number of the benefit item; 0 when none or not numeric.
    int CodigoBeneficio() const;
    // The dependent grids may edit exactly while the partner is edited.
    bool GradesEditaveis() const;

    // The customer whose mark this workstation took (0 when none).
    int Marcado = 0;

private:
    void QueryParAfterScroll();
    void QueryParBeforePost();
    void QueryCliBeforePost();
    void QueryParAfterPost();
    void CarregaObservacoes();
    void GravaObservacoes(int codigo);
    void LiberaMarca();

    QObject m_contexto;
    bool m_verificacaoPendente = false;
    QString m_documentoAnterior;
    bool m_inserindo = false;
};
