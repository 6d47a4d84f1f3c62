/*
 * Writes a receivable title and its instalments through the title data module, then writes two
 * columns that the module's own statements leave out. The header row and the instalment rows are
 * filled in memory first. Gravar then runs inside a transaction owned by a local token. The
 * generated code is read back and used as the key for the follow-up updates. On any error the
 * transaction is undone and the error is rethrown to the caller.
 */
#include "finance/receivables/GravacaoTituloReceber.h"

#include "finance/receivables/TDMCprCprpg.h"

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace kv {

int GravaTituloReceberComModulo(const TituloReceber &titulo)
{
    // The stack QObject owns the module, so the module is freed when the function returns or
    // throws.
    QObject dono;
    TDMCprCprpg *m = new TDMCprCprpg(&dono);
    const auto campo = [](TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); };

    // The module's title is opened with code 0 before the new header row is inserted into QCPR.
    m->AbreTitulo(0);
    TQuery &t = m->QCPR;
    t.Insert();
    campo(t, "cprempparcod")->SetAsInteger(titulo.empresa);
    campo(t, "cprtipo")->SetAsString(titulo.tipo);
    campo(t, "cprmodg")->SetAsString(titulo.modulo);
    campo(t, "cprparcod")->SetAsInteger(titulo.parceiro);
    campo(t, "cprdocnum")->SetAsInteger(titulo.documento);
    campo(t, "cprdocserie")->SetAsString(titulo.serie);
    campo(t, "cprprev")->SetAsString(titulo.previsao);
    // The issue date also serves as the entry date.
    for (const char *c : {"cprdemi", "cprdlan"})
        campo(t, c)->SetAsDateTime(titulo.emissao);
    campo(t, "cprvt")->SetAsDecimal(titulo.valorTotal);
    campo(t, "cprfunparcod")->SetAsInteger(titulo.funcionario);
    campo(t, "cprrcaparcod")->SetAsInteger(titulo.representante);
    campo(t, "cprdevparcod")->SetAsInteger(titulo.devedor);
    campo(t, "cpr_cart_codigo")->SetAsInteger(titulo.carteira);
    campo(t, "cpr_conta_id")->SetAsInteger(titulo.conta);
    campo(t, "cpr_cc_id")->SetAsInteger(titulo.centroCusto);
    campo(t, "cpr_notafiscal")->SetAsString(titulo.notaFiscal);
    campo(t, "cprctecod")->SetAsInteger(titulo.cte);

    TQuery &p = m->QCPRPg;
    for (const ParcelaTituloReceber &parcela : titulo.parcelas) {
        p.Insert();
        campo(p, "cprpgcprempparcod")->SetAsInteger(titulo.empresa);
        campo(p, "cprpgcod")->SetAsInteger(parcela.numero);
        campo(p, "cprpgdvenc")->SetAsDate(parcela.vencimento);
        // The instalment's current due date and the column kept beside it both start from the same
        // date.
        campo(p, "cprpgdvenco")->SetAsDate(parcela.vencimento);
        campo(p, "cprpgv")->SetAsDecimal(parcela.valor);
        campo(p, "cprpgtccod")->SetAsInteger(parcela.tipoCobranca);
        campo(p, "cprpgsta")->SetAsString(parcela.status);
        campo(p, "cprpgfunparcod")->SetAsInteger(parcela.funcionario);
        campo(p, "cprpg_d_lanc")->SetAsDateTime(parcela.lancamento);
        // The entry timestamp also serves as the instalment's competence date.
        campo(p, "cprpg_d_competencia")->SetAsDateTime(parcela.lancamento);
        // Each instalment is posted to the dataset before the next insert, so every row is held
        // until Gravar writes them.
        p.Post();
    }
    // The module's statements leave out the competence date of the title
    // and the original collection type of the instalments: written by key
    // right after it, in the same transaction.
    const char lote = 0;
    TControleTransacao::IniciarTransacao(&lote);
    try {
        m->Gravar();
        // The code exists only after Gravar, so the updates below must follow it; they use the
        // same code and company as their key.
        const int codigo = campo(t, "cprcod")->AsInteger();
        ExecutaSQL(QStringLiteral("update cpr set cpr_d_competencia = :0 where cprempparcod = :1 and cprcod = :2"),
                   QVariantList{titulo.emissao, campo(t, "cprempparcod")->AsInteger(), codigo});
        for (const ParcelaTituloReceber &parcela : titulo.parcelas)
            ExecutaSQL(QStringLiteral("update cprpg set cprpgtccodo = :0 where cprpgcprempparcod = :1 and "
                                      "cprpgcprcod = :2 and cprpgcod = :3"),
                       QVariantList{parcela.tipoCobranca, campo(t, "cprempparcod")->AsInteger(), codigo,
                                    parcela.numero});
        TControleTransacao::ConfirmarTransacao(&lote);
        return codigo;
    } catch (...) {
        // Undoing before rethrowing makes sure no half-written title or instalment stays behind.
        TControleTransacao::DesfazerTransacao(&lote);
        throw;
    }
}

} // namespace kv
