/*
 * Settles the open receivable instalments of one invoiced service invoice, or marks it as effected
 * when none remain. Executar first counts the goods invoices tied to the service invoice and stops
 * if there is any. It then refuses an NF-e service invoice that has not been sent yet, and
 * requires the company's register for automatic effectivation. Reading the instalments and writing
 * to them run inside one TControleTransacao transaction, which is undone on any exception before
 * the exception is rethrown. Progress lines go to OnMensagem as plain messages.
 */
#include "invoicing/services/TServicoPVServEfetivar.h"

#include "core/GanchosReceber.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

namespace {

// Kind of document of a service invoice for the receivables' services.
constexpr int kServico = 1;

// Lists the service's instalments in status 'A' together with their descriptive joins, each row
// carrying 'X' in its check column, ordered by document number and then due date. The service code
// is put into the text as a number.
QString parcelasAbertas(int servico)
{
    return QStringList{
        QStringLiteral("select cprdocnum,cast('X' as char(1)) as check,cprpgtccod,"),
        QStringLiteral("       cprpgv,cprpgdescv "),
        QStringLiteral("       ,cast(cprdocnum ||'-'|| cprdocserie ||'/'|| cprpgcod as varchar(10)) as parcela,"),
        QStringLiteral("       cprdevparcod,cprpgnumdoc,cprpgbancod,cprpgag,cprpgcc,cprpgnn,"),
        QStringLiteral("       cprpg_d_competencia,cpr_cart_codigo,"),
        QStringLiteral("       cprrcaparcod,cprtipo,"),
        QStringLiteral("       cprpgdvenc,cpr_notafiscal,"),
        QStringLiteral("       cprpgcprcod,cprpgcod,cprpgcprempparcod,cpr_conta_id,cpr_cc_id,cprpgsta,"),
        QStringLiteral("       cprpgfunparcod,cprpgdvenco,cprdemi,cprpg_arq_remessa,cprpgdpag,cprpgparc "),
        QStringLiteral("       ,tcdes,tctdoc, pardes as devdes, parfan as devfan                        "),
        QStringLiteral("       ,conta_descricao as contades,cc_descricao as ccdes                       "),
        QStringLiteral("       ,bandes "),
        QStringLiteral("from cpr "),
        QStringLiteral("     join cprpg on cprcod = cprpgcprcod                 "),
        QStringLiteral("                   and cprempparcod = cprpgcprempparcod "),
        QStringLiteral("     join tc    on tccod = cprpgtccod                   "),
        QStringLiteral("     join par   on parcod = cprdevparcod                "),
        QStringLiteral("     join serv on servcod   = cprservcod  and servempparcod = cprempparcod"),
        QStringLiteral("     left join conta on conta_id = cpr_conta_id              "),
        QStringLiteral("     left join centro_custo on cc_id = cpr_cc_id             "),
        QStringLiteral("     left join ban on bancod = cprpgbancod                   "),
        QStringLiteral("where cprpgsta='A' "),
        QStringLiteral("      and servcod = ") + QString::number(servico),
        QStringLiteral("order by cprdocnum,cprpgdvenc"),
        // Read inside the effectivation's transaction, under the rows'
        // locks: an instalment changed meanwhile is settled as it stands.
        QStringLiteral("for update of cprpg"),
    }
        .join(u'\n');
}

} // namespace

TServicoPVServEfetivar::TServicoPVServEfetivar(int servico) : m_servico(servico)
{
    if (servico == 0)
        throw Exception(QStringLiteral("Informe o código do serviço para faturamento."));
}

void TServicoPVServEfetivar::mensagem(const QString &texto) const
{
    // Every message here is of kind 0 (plain); with no handler set, nothing is shown.
    if (OnMensagem)
        OnMensagem(texto, 0);
}

void TServicoPVServEfetivar::Executar()
{
    mensagem(QStringLiteral("Buscando notas desse serviço"));
    const int notas = RetornaValor(QStringLiteral("select count(nfcod) from nf where nfservcod = :0 "), m_servico).toInt();
    mensagem(QStringLiteral("Qtde Notas Associadas à esse serviço: ") + QString::number(notas));
    // A single linked goods invoice is enough to leave the service invoice untouched: with a count
    // of 1, the method returns right after the count is shown.
    if (notas >= 1)
        return;

    mensagem(QStringLiteral("Tratando efetivação"));
    const QVariantList dados =
        RetornaValor(QStringLiteral("select conf_usa_nfe,opnfsta,opnfesp,nfeserv_infprot_nprot,confcxefetautomatica "
                                    "from serv      join conf on confempparcod = ")
                         + QString::number(CodigoEmpresa)
                         + QStringLiteral("     join opnf on opnfcod = servopnfcod      join nfeserv on "
                                          "nfeservservcod = servcod where servcod = :0"),
                     m_servico)
            .toList();
    // A missing column reads as empty text. When the joins find no row, every test below sees
    // empty values, so the refusal does not fire and the register check raises instead.
    const auto texto = [&](int i) { return dados.value(i).toString().trimmed(); };
    // Refused only when the company uses NF-e ('S'), the operation is not 'G', the species is 'SE'
    // and no protocol number is stored.
    if (texto(0) == QLatin1String("S") && texto(1) != QLatin1String("G") && texto(2) == QLatin1String("SE")
        && texto(3).isEmpty())
        throw Exception(QStringLiteral("Esse serviço não pode ser efetivado pois não foi enviado para receita"));
    const int caixa = dados.value(4).toInt();
    // A register code of zero or below counts as no register.
    if (caixa <= 0)
        throw Exception(QStringLiteral("O caixa para efetivação automática não está configurado"));

    TControleTransacao::IniciarTransacao(this);
    try {
        const std::unique_ptr<TQuery> parcelas = AbrirConsulta(parcelasAbertas(m_servico));
        if (parcelas->IsEmpty()) {
            mensagem(QStringLiteral("Este serviço não possui parcelas restantes a efetivar."));
            // The stamp is written only while no user is recorded as having effected the service
            // invoice, so running again does not stamp it twice.
            if (RetornaValor(QStringLiteral("select servefetusuparcod from serv where servcod = :0"), m_servico).toInt()
                <= 0) {
                mensagem(QStringLiteral("Marcando serviço como efetivado"));
                kv::MarcarComoEfetivada(kServico, m_servico, DataHoraServidor());
            }
        } else {
            mensagem(QStringLiteral("Efetivando automaticamente."));
            TDataSource fonte(parcelas.get());
            // The locked instalment rows reach the receivables routine through a data source, and
            // they are settled on the register read above.
            kv::EfetivarContas(kServico, caixa, 0, false, &fonte);
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // An exception of any type undoes the transaction before it reaches the caller.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
