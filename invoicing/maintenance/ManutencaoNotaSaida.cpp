/*
 * Checks and adjusts an outgoing invoice under correction, working on the open datasets of its
 * header (nf), its items (nfi) and its linked documents (nfod). VerificaNotaSaida runs before the
 * header is posted. It raises an exception for hard errors, returns false when a question is
 * answered No or a total does not match, and on success stamps the header. RateiaFreteNotaSaida
 * rebuilds the header total from the typed freight and spreads that freight over the items.
 * LetraOrigemCFOP compares the states of a partner and of the company to pick the origin letter
 * used to filter CFOPs.
 */
#include "invoicing/maintenance/ManutencaoNotaSaida.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"

#include <QVariantList>

namespace kv {

namespace {

// Reads a field of the current row as a Decimal. The name is converted as Latin-1, so field names
// passed here must be plain ASCII.
Decimal dec(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// Text for the mismatch messages: grouped thousands and always two decimals.
QString valor(const Decimal &d)
{
    return d.format(u"#,##0.00");
}

// Totals are compared at cents with halves going to even. For example, 10.125 becomes 10.12 and
// 10.135 becomes 10.14, so 10.125 matches 10.12.
Decimal duas(const Decimal &d)
{
    return d.round(2, Rounding::HalfEven);
}

// The state abbreviation of the partner's municipality, trimmed. The company code is passed here
// as well, so the company is looked up in par like any partner.
QString uf(int parceiro)
{
    return RetornaValor(QStringLiteral("select munufsigla from mun join par on parcod=:0 and parmuncod=muncod"),
                        parceiro)
        .toString()
        .trimmed();
}

} // namespace

// Equality is tested before emptiness, so two partners with the same state, or both with no state,
// give "E". For example, a partner in SP and a company in SP give "E", a partner with "EX" gives
// "F", and a partner in RJ with a company in SP gives "I".
QString LetraOrigemCFOP(int parceiro, int empresa)
{
    const QString destino = uf(parceiro);
    if (destino == uf(empresa))
        return QStringLiteral("E");
    if (destino.isEmpty() || destino == QLatin1String("EX"))
        return QStringLiteral("F");
    return QStringLiteral("I");
}

bool VerificaNotaSaida(TDataSet *nf, TDataSet *nfi, TDataSet *nfod, const QString &tipoOperacao,
                       const QString &modelo, bool numeroMudou)
{
    const int empresa = nf->FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
    // Only an exact "S" (after trimming) in the company's configuration lets a header total that
    // differs from the items be saved after a question. Any other value makes it a hard refusal
    // below.
    const bool permiteValor = RetornaValor(QStringLiteral("select conf_nf_permite_lancar_valor_in from conf where "
                                                          "confempparcod =:0"),
                                           empresa)
                                  .toString()
                                  .trimmed()
                              == QLatin1String("S");
    // A zero or negative operation code counts as no operation.
    if (nf->FieldByName(QStringLiteral("nfopnfcod"))->AsInteger() <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    // The duplicate search runs only when the number or series changed. It excludes this invoice's
    // own nfcod and matches on number, series, partner and company together.
    if (numeroMudou
        && ExisteRegistro(QStringLiteral("Select nfcod from nf where nfnum =:0       and nfserie = :1       and "
                                         "nfparcod = :2       and nfcod <> :3 and nfempparcod = :4"),
                          QVariantList{nf->FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                                       nf->FieldByName(QStringLiteral("nfserie"))->AsString(),
                                       nf->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                                       nf->FieldByName(QStringLiteral("nfcod"))->AsInteger(), empresa}))
        throw Exception(QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série"));
    // Only the first two characters of the combo text are stored, so "55 - NFe" is stored as "55".
    nf->FieldByName(QStringLiteral("nfmodelo"))->SetAsString(modelo.left(2));

    // An empty date counts as the earliest one.
    const QDateTime emissao = nf->FieldByName(QStringLiteral("nfdtemi"))->AsDateTime();
    const QDateTime saida = nf->FieldByName(QStringLiteral("nfdtsai"))->AsDateTime();
    // For example, a set emission date with an empty exit date raises the message below, because
    // the empty exit date is compared as 0001-01-01.
    const auto cedo = [](const QDateTime &d) { return d.isValid() ? d : QDateTime(QDate(1, 1, 1), QTime(0, 0)); };
    if (cedo(saida) < cedo(emissao))
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    // Server time, not the workstation clock, is used both for these checks and for the change
    // stamp at the end.
    const QDateTime agora = DataHoraServidor();
    if (emissao > agora)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida > agora
        && Mensagem(QStringLiteral("A data de saída é posterior à data atual. Deseja continuar?"), 16) != mrYes)
        return false;
    // The day difference is counted on calendar dates only, so hours are ignored. For example,
    // emission on the 1st and exit on the 5th gives 4, which asks the first question; exit on the
    // 12th gives 11, which asks the second; 0 to 3 days ask nothing.
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias > 3 && dias < 11
        && Mensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de emissão. "
                                   "Deseja continuar?"),
                    16)
               != mrYes)
        return false;
    if (dias >= 11
        && Mensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja "
                                   "lançar mesmo assim?"),
                    16)
               != mrYes)
        return false;

    // Item sums: produtos adds nfivl; total also adds freight, insurance, ST, IPI and other
    // expenses, minus the discount; naoRateadas adds the items' non-apportioned expenses.
    Decimal produtos, total, naoRateadas;
    int itens = 0;
    // The loop leaves nfi positioned at its end.
    for (nfi->First(); !nfi->Eof(); nfi->Next()) {
        ++itens;
        produtos += dec(nfi, "nfivl");
        total += dec(nfi, "nfivl") + dec(nfi, "nfivlfrete") + dec(nfi, "nfivlseguro") + dec(nfi, "nfivlicmsst")
                 + dec(nfi, "nfivlipi") + dec(nfi, "nfivloutrasdesp") - dec(nfi, "nfivldesc");
        naoRateadas += dec(nfi, "nfivldespnrat");
    }
    const Decimal vlpro = dec(nf, "nfvlpro");
    // For example, a header of 100.00 with items summing 99.99 shows both values and stops the
    // save.
    if (duas(vlpro) != duas(produtos)) {
        Mensagem(QStringLiteral("O Valor Total do produto não confere.\r\n- Valor lançado no cabeçalho : ") + valor(vlpro)
                     + QStringLiteral("\r\n- Total lançado nos itens    : ") + valor(produtos),
                 4);
        return false;
    }
    const Decimal vl = dec(nf, "nfvl");
    if (duas(vl) != duas(total)) {
        const QString valores = QStringLiteral("- Valor lançado no cabeçalho : ") + valor(vl)
                                + QStringLiteral("\r\n- Valor Total lançado nos itens    : ") + valor(total);
        // Without the company's permission a mismatch is refused outright; with it, the user may
        // confirm the save.
        if (!permiteValor) {
            Mensagem(QStringLiteral("Os Valores total da nota não conferem.") + valores, 4);
            return false;
        }
        if (Mensagem(QStringLiteral("Os Valores total da nota não conferem. Deseja lançar mesmo assim?") + valores, 16)
            != mrYes)
            return false;
    }

    Decimal parciais, gerais;
    // With nfod null or closed, both sums stay zero, so items carrying non-apportioned expenses
    // then fail the check below.
    if (nfod && nfod->Active()) {
        for (nfod->First(); !nfod->Eof(); nfod->Next()) {
            // One query per linked document reads the first letter of its operation's apportion
            // type. "P" counts as non-apportioned, "G" as apportioned, and any other letter is
            // ignored.
            const QString rateio = RetornaValor(QStringLiteral("select opnftrat from opnf where opnfcod = :0"),
                                                nfod->FieldByName(QStringLiteral("nfodopnfcod"))->AsInteger())
                                       .toString()
                                       .trimmed()
                                       .left(1);
            if (rateio == QLatin1String("P"))
                parciais += dec(nfod, "nfodvc");
            else if (rateio == QLatin1String("G"))
                gerais += dec(nfod, "nfodvc");
        }
    }
    // The items' non-apportioned expenses must equal, at cents, the sum of the "P" linked
    // documents.
    if (duas(naoRateadas) != duas(parciais)) {
        Mensagem(QStringLiteral("Erro no lançamento das despesas não rateadas."), 4);
        return false;
    }
    // Positive apportioned expenses need at least one item to be spread over.
    if (gerais.sign() > 0 && itens == 0) {
        Mensagem(QStringLiteral("É necessário itens para se lançar despesas rateadas!"), 8);
        return false;
    }

    // Only a "DC" operation copies the supervisor from the representative's row.
    if (tipoOperacao.trimmed() == QLatin1String("DC"))
        nf->FieldByName(QStringLiteral("nfsupparcod"))
            ->SetAsInteger(RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"),
                                        nf->FieldByName(QStringLiteral("nfrcaparcod"))->AsInteger())
                               .toInt());
    // Reached only after every check and question has passed; it writes into the header while it
    // is still in edit.
    nf->FieldByName(QStringLiteral("nfaltusuparcod"))->SetAsInteger(CodigoUsuario);
    nf->FieldByName(QStringLiteral("nfalthorario"))->SetAsDateTime(agora);
    return true;
}

// A zero or negative freight leaves the header and the items untouched. Each item gets value /
// products × freight, rounded half-even to cents. With items of 100 and 200 and a freight of 10,
// the shares are 3.33 and 6.67. With three items of 100, each share is 3.33, 9.99 in all.
void RateiaFreteNotaSaida(TDataSet *nf, TDataSet *nfi, const Decimal &st, const Decimal &seguro, const Decimal &ipi)
{
    const Decimal frete = dec(nf, "nfvlfrete");
    if (frete.sign() <= 0)
        return;
    const Decimal produtos = dec(nf, "nfvlpro");
    nf->FieldByName(QStringLiteral("nfvl"))->SetAsDecimal(frete + produtos + st + seguro + ipi);
    for (nfi->First(); !nfi->Eof(); nfi->Next()) {
        // When the products total zero, every item's freight is set to an empty Decimal.
        const Decimal parte =
            produtos.isZero() ? Decimal() : (dec(nfi, "nfivl").divide(produtos) * frete).round(2, Rounding::HalfEven);
        // Each row is edited and posted in turn; the caller's dataset decides when the rows reach
        // the database.
        nfi->Edit();
        nfi->FieldByName(QStringLiteral("nfivlfrete"))->SetAsDecimal(parte);
        nfi->Post();
    }
}

} // namespace kv
