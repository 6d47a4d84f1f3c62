/*
 * Creates the financial document of a payable instalment from the stored title and instalment
 * rows. It then repoints the title's apportionment to that document and calls the server's
 * payables treatment. AprovaParcelaPagar wraps that generation in its own transaction. It locks
 * the instalment and only proceeds while its status is still 'P'. GeraDocumentoParcelaPagar opens
 * no transaction itself, so it depends on the caller's.
 */
#include "finance/payables/DocumentosContasPagar.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace documentoscontaspagar {

// A null column becomes an empty optional rather than zero, so an absent discount or interest
// stays distinguishable from a zero one.
std::optional<kv::Decimal> opcional(const TField *f)
{
    return f->IsNull() ? std::nullopt : std::optional<kv::Decimal>(f->AsDecimal());
}

std::optional<int> opcionalInteiro(const TField *f)
{
    return f->IsNull() ? std::nullopt : std::optional<int>(f->AsInteger());
}

// One owner for the approval's transactions.
const char kAprovacao = 0;

} // namespace documentoscontaspagar

namespace kv {

int GeraDocumentoParcelaPagar(int empresa, int titulo, int parcela, bool provisionado)
{
    using namespace documentoscontaspagar;
    const auto q = AbreConsulta(
        QStringLiteral("select c.cprtipo, c.cprdlan, c.cprparcod, c.cprobs, c.cpr_cart_codigo, c.cprdocnum, "
                       "c.cpr_conta_id, c.cprdemi, c.cpr_cc_id, c.cprrcaparcod, c.cprprovisionado, p.cprpgdvenc, "
                       "p.cprpgv, p.cprpgtccod, p.cprpgdescv, p.cprpgmoradiav, p.cprpgdvenco, p.cprpg_d_competencia, "
                       "p.cprpgparc from cprpg p join cpr c on c.cprempparcod = p.cprpgcprempparcod and c.cprcod = "
                       "p.cprpgcprcod where p.cprpgcprempparcod = :0 and p.cprpgcprcod = :1 and p.cprpgcod = :2"),
        QVariantList{empresa, titulo, parcela});
    // The key matched no instalment; nothing has been written yet, so the error aborts cleanly.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Parcela %1 do título %2 não encontrada.").arg(parcela).arg(titulo));
    auto campo = [&q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };

    DocumentoPagar d;
    d.empresa = empresa;
    d.titulo = titulo;
    d.parcela = parcela;
    d.tipo = campo("cprtipo")->AsString().trimmed();
    d.momento = campo("cprdlan")->AsDateTime();
    d.funcionario = CodigoUsuario;
    d.emissao = campo("cprdemi")->AsDateTime();
    d.vencimento = campo("cprpgdvenc")->AsDate();
    d.vencimentoOriginal = campo("cprpgdvenco")->AsDate();
    d.valor = campo("cprpgv")->AsDecimal();
    d.cobranca = campo("cprpgtccod")->AsInteger();
    d.desconto = opcional(campo("cprpgdescv"));
    d.juros = opcional(campo("cprpgmoradiav"));
    d.credor = campo("cprparcod")->AsInteger();
    d.observacao = campo("cprobs")->AsString();
    d.competencia = campo("cprpg_d_competencia")->AsDate();
    d.carteira = campo("cpr_cart_codigo")->AsInteger();
    d.conta = opcionalInteiro(campo("cpr_conta_id"));
    d.centroCusto = opcionalInteiro(campo("cpr_cc_id"));
    // The title's document number fills both the document number and the invoice number.
    d.notaFiscal = d.numero = campo("cprdocnum")->AsString();
    d.parcelaTexto = campo("cprpgparc")->AsString();
    d.representante = opcionalInteiro(campo("cprrcaparcod"));
    // Without the flag, provisionado keeps its default, which is what approval relies on.
    if (provisionado)
        d.provisionado = campo("cprprovisionado")->AsString().trimmed();

    const int documento = LancaDocumentoPagar(d);
    // Apportionment rows are matched by title and company, not by instalment. The whole title's
    // rows therefore point at the newest document.
    ExecutaSQL(QStringLiteral("update rateio_conta set rc_doccod = :0 where rc_cprcod = :1 and rc_cprempparcod = :2"),
               QVariantList{documento, titulo, empresa});
    // The treatment function runs last, after the document and the apportionment link exist.
    ExecutaSQL(QStringLiteral("select * from f_tratar_cpr(:0)"), documento);
    return documento;
}

bool AprovaParcelaPagar(int empresa, int titulo, int parcela, QString *situacaoEncontrada)
{
    using namespace documentoscontaspagar;
    TControleTransacao::IniciarTransacao(&kAprovacao);
    try {
        // The lock makes a second workstation approving the same instalment
        // wait here, and then find it approved.
        const QString situacao =
            RetornaValor(QStringLiteral("select cprpgsta from cprpg where cprpgcprempparcod = :0 and cprpgcprcod = :1 "
                                        "and cprpgcod = :2 for update"),
                         QVariantList{empresa, titulo, parcela})
                .toString()
                .trimmed();
        // A vanished instalment yields an empty status. That differs from "P", so it takes this
        // refusal path.
        if (situacao != QLatin1String("P")) {
            if (situacaoEncontrada)
                *situacaoEncontrada = situacao;
            TControleTransacao::DesfazerTransacao(&kAprovacao);
            return false;
        }
        // The document is generated before the status change. Both happen inside this transaction,
        // so an error in either undoes both.
        GeraDocumentoParcelaPagar(empresa, titulo, parcela, false);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprempparcod = :0 and cprpgcprcod = :1 "
                                  "and cprpgcod = :2"),
                   QVariantList{empresa, titulo, parcela});
        TControleTransacao::ConfirmarTransacao(&kAprovacao);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&kAprovacao);
        throw;
    }
    return true;
}

} // namespace kv
