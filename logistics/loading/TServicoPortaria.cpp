/*
 * Opens the gate data module by code and kind of event, and Executar runs each event as one
 * transaction. Inside it, Executar locks the record or what leaves, reopens it and validates it.
 * It then inserts an exit row, edits in an entry or deletes the record for an undo. A failure
 * rolls the transaction back and drops the query's cached edits, and only a confirmed transaction
 * commits them.
 */
#include "logistics/loading/TServicoPortaria.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "logistics/loading/TDMPortaria.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

namespace tservicoportaria {

// The format of both times shown when an entry's time precedes its exit.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy hh:mm:ss");

} // namespace tservicoportaria

using namespace tservicoportaria;

// Members initialise in declaration order, so the data module exists before the body calls Abrir.
TServicoPortaria::TServicoPortaria(Tipo tipo, int codigo, Operacao operacao)
    : m_tipo(tipo), m_operacao(operacao), m_codigo(codigo), m_dm(std::make_unique<TDMPortaria>())
{
    // Opened here so DM() shows the record before Executar; Executar opens it again after the
    // lock.
    Abrir();
}

// Defaulted here, where TDMPortaria is complete, since the header only forward-declares it for the
// unique_ptr.
TServicoPortaria::~TServicoPortaria() = default;

void TServicoPortaria::Abrir()
{
    // An entry or an undo opens the gate record by its own code; an exit opens it by the loading
    // or the occurrence it is for.
    if (m_operacao != opSaida)
        m_dm->AbrirPorCodigo(m_codigo);
    else if (m_tipo == tpCarregamento)
        m_dm->AbrirPorCarregamento(m_codigo);
    else
        m_dm->AbrirPorOcorrencia(m_codigo);
}

void TServicoPortaria::Travar()
{
    // An exit locks what leaves (the loading or the occurrence), an entry or
    // an undo the gate record itself: a second workstation waits here and
    // then tests what the first one recorded.
    if (m_operacao != opSaida)
        ExecutaSQL(QStringLiteral("select portcod from portaria where portcod = :0 for update"), m_codigo);
    else if (m_tipo == tpCarregamento)
        ExecutaSQL(QStringLiteral("select carcod from car where carcod = :0 for update"), m_codigo);
    else
        ExecutaSQL(QStringLiteral("select portocorrcod from portariaocorr where portocorrcod = :0 for update"),
                   m_codigo);
}

void TServicoPortaria::Executar()
{
    TControleTransacao::IniciarTransacao(this);
    try {
        // The lock comes before the reopen, so the tests read what a workstation that held the
        // lock first has committed.
        Travar();
        Abrir();
        ValidarEvento();
        switch (m_operacao) {
        case opEntrada:
            RegistrarEntrada();
            break;
        case opSaida:
            RegistrarSaida();
            break;
        case opDesfazer:
            Desfazer();
            break;
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // The rollback undid what ApplyUpdates had sent, so the query's cached rows are dropped
        // too and the dataset holds no unwritten change.
        m_dm->QPortaria.CancelUpdates();
        throw;
    }
    // The cache is cleared only after ConfirmarTransacao has returned.
    m_dm->QPortaria.CommitUpdates();
}

void TServicoPortaria::ValidarEvento()
{
    // An undo is not validated here; its one test is in Desfazer.
    if (m_operacao == opDesfazer)
        return;
    if (KM < 0)
        throw Exception(QStringLiteral("Informe um valor válido para KM (maior que zero)."));
    TDataSet &q = m_dm->QPortaria;
    if (m_operacao == opEntrada) {
        if (!m_dm->SaidaRegistrada())
            throw Exception(QStringLiteral("Este carregamento não saiu."));
        if (m_dm->EntradaRegistrada())
            throw Exception(QStringLiteral("Este carregamento já entrou."));
        const QDateTime saida = q.FieldByName(QStringLiteral("portsaidahorario"))->AsDateTime();
        // Equal times pass: an exit and an entry both at 10:00:00 are accepted.
        if (saida > DataHoraEvento)
            throw Exception(QStringLiteral("A Data da Entrada deve ser Posterior à Data da Saída.\nData da Entrada: ")
                            + DataHoraEvento.toString(kFormatoData) + QStringLiteral("\nData da Saída  : ")
                            + saida.toString(kFormatoData));
        const int kmSaida = q.FieldByName(QStringLiteral("portsaidakm"))->AsInteger();
        // Equal KM passes: with 1200 at the exit, an entry of 1200 is accepted and 1199 refused.
        if (KM < kmSaida)
            throw Exception(QStringLiteral("O KM da Entrada deve ser maior do que o KM da Saída.\nKM Entrada: ")
                            + QString::number(KM) + QStringLiteral("\nKM Saída  : ") + QString::number(kmSaida));
        return;
    }
    // Reached only for an exit, which is refused once the loading or occurrence already has one.
    if (m_dm->SaidaRegistrada())
        throw Exception(QStringLiteral("Este carregamento já saiu."));
}

void TServicoPortaria::RegistrarSaida()
{
    TDataSet &q = m_dm->QPortaria;
    q.Insert();
    // The data module's station clock is stored beside the event time the caller supplied.
    q.FieldByName(QStringLiteral("portsaidahorariolan"))->SetAsDateTime(m_dm->RelogioEstacao());
    q.FieldByName(QStringLiteral("portsaidahorario"))->SetAsDateTime(DataHoraEvento);
    q.FieldByName(QStringLiteral("portsaidausuparcod"))->SetAsInteger(CodigoUsuario);
    q.FieldByName(QStringLiteral("portsaidakm"))->SetAsInteger(KM);
    q.FieldByName(QStringLiteral("portveicod"))->SetAsInteger(Veiculo);
    q.FieldByName(QStringLiteral("portmotparcod"))->SetAsInteger(Motorista);
    q.FieldByName(QStringLiteral("portdes"))->SetAsString(Descricao);
    // The code goes into the column of its kind, with 'C' for a loading and 'S' for an occurrence
    // as the operation type.
    if (m_tipo == tpCarregamento) {
        q.FieldByName(QStringLiteral("portcarcod"))->SetAsInteger(m_codigo);
        q.FieldByName(QStringLiteral("porttipooper"))->SetAsString(QStringLiteral("C"));
    } else {
        q.FieldByName(QStringLiteral("portportocorrcod"))->SetAsInteger(m_codigo);
        q.FieldByName(QStringLiteral("porttipooper"))->SetAsString(QStringLiteral("S"));
    }
    q.Post();
    // The row is applied first, and its observation is written afterwards in the same transaction.
    q.ApplyUpdates();
    m_dm->GravarObservacao(QStringLiteral("portsaidaobs"), Observacao);
}

void TServicoPortaria::RegistrarEntrada()
{
    TDataSet &q = m_dm->QPortaria;
    // An entry edits the record opened by its code; it never inserts one.
    q.Edit();
    q.FieldByName(QStringLiteral("portentradahorariolan"))->SetAsDateTime(m_dm->RelogioEstacao());
    q.FieldByName(QStringLiteral("portentradahorario"))->SetAsDateTime(DataHoraEvento);
    q.FieldByName(QStringLiteral("portentradausuparcod"))->SetAsInteger(CodigoUsuario);
    q.FieldByName(QStringLiteral("portentradakm"))->SetAsInteger(KM);
    q.Post();
    q.ApplyUpdates();
    m_dm->GravarObservacao(QStringLiteral("portentradaobs"), Observacao);
}

void TServicoPortaria::Desfazer()
{
    // The whole record goes, exit and entry together. One undone by
    // another gate screen since this one showed it is not there to undo:
    // saying "desfeito" would report what this screen did not do.
    if (m_dm->Codigo() <= 0)
        throw Exception(QStringLiteral("Este registro de portaria já foi desfeito em outra estação."));
    m_dm->QPortaria.Delete();
}
