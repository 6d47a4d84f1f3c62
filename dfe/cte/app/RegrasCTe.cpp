/*
 * Database rules for the CT-e screen and its save. The tax group is chosen by comparing the
 * company's and the client's states, and the ICMS is worked out from the value, the reduction and
 * the rate. Payment parcels are checked against the total in whole cents. CT-e and invoice state
 * is checked on rows locked with select ... for update. GravarCTe validates first, then inside one
 * transaction locks the CT-e, applies it, decides the invoices, links receivables, creates the key
 * row and rewrites invoice links, and rolls everything back and rethrows on any exception.
 */
#include "dfe/cte/app/RegrasCTe.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/cte/app/TDMCTe.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QStringList>
#include <QVariantList>

namespace regrascte {

namespace {

TField *coluna(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

const QString mascara = QStringLiteral("#,##0.00");

// Amounts are whole cents: a fraction of a cent would vanish from the texts
// compared and from the receivable.
bool emCentavos(const kv::Decimal &v)
{
    // Examples: 10.50 passes; 10.005 rounds half-even to 10.00, which differs, so it fails.
    return v.round(2, kv::Rounding::HalfEven) == v;
}

QString recusaCentavos(const kv::Decimal &valor)
{
    return QStringLiteral("O valor do Conhecimento deve ter no máximo duas casas decimais: ") + valor.toString();
}

} // namespace

Tributacao CarregarTributacao(int operacao, int empresa, int cliente)
{
    const QString ufEmpresa =
        RetornaValor(QStringLiteral("select munufsigla from mun join par on parmuncod = muncod and parcod =:0"), empresa)
            .toString();
    const QString ufCliente =
        RetornaValor(QStringLiteral("select munufsigla from mun join cli on climuncodent = muncod and cliparcod =:0"),
                     cliente)
            .toString();
    // Two empty results, such as a company or client with no state found, also compare equal and
    // select the state group.
    const bool estadual = ufEmpresa == ufCliente;
    // The column is one of two names chosen here, never typed text.
    const QString coluna = estadual ? QStringLiteral("opnfgtcode") : QStringLiteral("opnfgtcodi");
    const int grupo = RetornaValor(QStringLiteral("select ") + coluna + QStringLiteral(" from opnf where opnfcod =:0"),
                                   operacao)
                          .toInt();
    // A missing operation or an empty column reads as 0 and is refused here.
    if (grupo < 1)
        throw Exception(QStringLiteral("Essa Operação não possui Grupo de Tributação ")
                        + (estadual ? QStringLiteral("Estadual") : QStringLiteral("InterEstadual"))
                        + QStringLiteral(" configurado."));
    const QVariantList gt =
        RetornaValor(QStringLiteral("select gtdes,gtcstcod,gtcfopcod,gtaliqicms,gtpercredbc from gt where gtcod =:0"),
                     grupo)
            .toList();
    Tributacao t;
    // A blank CST reads as 0, and that too is refused below.
    t.cst = gt.value(1).toString().trimmed().isEmpty() ? 0 : StrToInt(gt.value(1).toString().trimmed());
    t.cfop = gt.value(2).toInt();
    if (t.cst <= 0)
        throw Exception(QStringLiteral("O Grupo de Tributação ") + gt.value(0).toString()
                        + QStringLiteral(" não possui CST."));
    if (t.cfop <= 0)
        throw Exception(QStringLiteral("O Grupo de Tributação ") + gt.value(0).toString()
                        + QStringLiteral(" não possui CFOP."));
    // A rate or reduction that fails to parse keeps the value Tributacao started with; no error is
    // raised.
    kv::Decimal::tryParse(gt.value(3).toString(), &t.aliquota);
    kv::Decimal::tryParse(gt.value(4).toString(), &t.percentualReducao);
    return t;
}

void AplicarTributacao(TDMCTe &dm, const Tributacao &t)
{
    coluna(dm.QCTe, "ctecstcod")->SetAsInteger(t.cst);
    coluna(dm.QCTe, "ctecfopcod")->SetAsInteger(t.cfop);
    coluna(dm.QCTe, "ctealiqicms")->SetAsDecimal(t.aliquota);
    coluna(dm.QCTe, "ctepercredbcicms")->SetAsDecimal(t.percentualReducao);
}

ICMS CalcularICMS(const kv::Decimal &valor, const kv::Decimal &percentualReducao, const kv::Decimal &aliquota)
{
    ICMS r;
    r.base = valor;
    // The reduction acts as the share of the base that is taxed: value 1000, reduction 40 and rate
    // 12 tax 400 and give 48.00; a reduction of 0 or less taxes the whole 1000 and gives 120.00.
    const kv::Decimal tributada = percentualReducao > kv::Decimal(0) ? r.base * percentualReducao / kv::Decimal(100)
                                                                     : r.base;
    // Rounding happens once, at the end: 333.33 at 12% gives 39.9996, which becomes 40.00.
    r.valor = (aliquota / kv::Decimal(100) * tributada).round(2, kv::Rounding::HalfEven);
    return r;
}

void CalcularICMS(TDMCTe &dm)
{
    const ICMS r = CalcularICMS(coluna(dm.QCTe, "ctevl")->AsDecimal(), coluna(dm.QCTe, "ctepercredbcicms")->AsDecimal(),
                                coluna(dm.QCTe, "ctealiqicms")->AsDecimal());
    coluna(dm.QCTe, "ctebcicms")->SetAsDecimal(r.base);
    coluna(dm.QCTe, "ctevlicms")->SetAsDecimal(r.valor);
}

std::optional<QString> ConferirParcelas(const std::vector<kv::Decimal> &parcelas, const kv::Decimal &valor)
{
    // The checks run in this order: the total in cents, then each parcel positive and in cents,
    // then the sum; the first failure is returned, and nullopt means all passed.
    if (!emCentavos(valor))
        return recusaCentavos(valor);
    kv::Decimal soma;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const kv::Decimal &p = parcelas[i];
        if (!(p > kv::Decimal()))
            return QStringLiteral("O valor da parcela %1 deve ser maior que zero").arg(i + 1);
        if (!emCentavos(p))
            return QStringLiteral("O valor da parcela %1 deve ter no máximo duas casas decimais: %2")
                .arg(i + 1)
                .arg(p.toString());
        soma += p;
    }
    // With no parcels the sum is zero, so any positive total is refused. Example: total 100.00
    // with parcels 50.00 and 49.99 reports 100.00 against 99.99.
    if (soma == valor)
        return std::nullopt;
    return QStringLiteral("O valor do Conhecimento difere do somatório das parcelas lançadas nas condições de "
                          "pagamento\nValor do Conhecimento: ")
           + valor.format(mascara) + QStringLiteral("\nValor das Parcelas: ") + soma.format(mascara);
}

bool IncluirNota(std::vector<NotaCTe> &notas, const NotaCTe &nota)
{
    // An invoice whose codigo is already listed is refused and the list stays as it was.
    for (const NotaCTe &n : notas)
        if (n.codigo == nota.codigo)
            return false;
    notas.push_back(nota);
    return true;
}

kv::Decimal ValorMercadorias(const std::vector<NotaCTe> &notas)
{
    kv::Decimal soma;
    for (const NotaCTe &n : notas)
        soma += n.valor;
    return soma;
}

std::optional<EstadoCTe> TravarCTe(int codigo)
{
    // The lock lasts until the caller's transaction ends. The left join gives an empty protocol
    // when the CT-e has no key row.
    const auto linha = AbreConsulta(QStringLiteral("select ctesta, ctenum, coalesce(trim(ctexml_infprot_nprot), '') "
                                                   "as protocolo from cte left join ctexml on ctexmlctecod = ctecod "
                                                   "where ctecod = :0 for update of cte"),
                                    codigo);
    if (linha->IsEmpty())
        return std::nullopt;
    EstadoCTe e;
    e.status = coluna(*linha, "ctesta")->AsString().trimmed();
    e.numero = coluna(*linha, "ctenum")->AsInteger();
    e.protocolo = coluna(*linha, "protocolo")->AsString();
    return e;
}

bool ConferirTransicao(AcaoCTe acao, const EstadoCTe &estado)
{
    // Only two states allow any action: entered (AA, number 0) and numbered (FT, number above 0);
    // a cancelled CT-e (EX) is refused first with its own message.
    const bool digitado = estado.status == QLatin1String("AA") && estado.numero == 0;
    const bool numerado = estado.status == QLatin1String("FT") && estado.numero > 0;
    if (estado.status == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esse CTe já foi cancelado"));
    if (!digitado && !numerado)
        throw Exception(QStringLiteral("A situação do CT-e não permite a operação (status %1, número %2)")
                            .arg(estado.status)
                            .arg(estado.numero));
    switch (acao) {
    case AcaoCTe::Gravar:
        if (!digitado)
            throw Exception(QStringLiteral("Esse CT-e já foi numerado (número %1) por outra estação e não pode mais "
                                           "ser alterado")
                                .arg(estado.numero));
        return true;
    case AcaoCTe::Numerar:
        // An authorised CT-e is not generated nor sent again: signing it anew
        // would write the bare document over its processed file.
        if (numerado && !estado.protocolo.isEmpty())
            throw Exception(QStringLiteral("O CT-e número %1 já foi autorizado (protocolo %2): não é gerado nem "
                                           "enviado de novo")
                                .arg(estado.numero)
                                .arg(estado.protocolo));
        // true means the CT-e still needs numbering; a numbered CT-e with no protocol returns
        // false and is let through without a new number.
        return digitado;
    case AcaoCTe::Cancelar:
        return true;
    }
    // Reached only by a value outside the three actions.
    return false;
}

bool TravarParaAcao(int codigo, AcaoCTe acao)
{
    const auto estado = TravarCTe(codigo);
    if (!estado)
        throw Exception(QStringLiteral("Não foi possível encontrar o CT-e Código: %1").arg(codigo));
    return ConferirTransicao(acao, *estado);
}

void GravarCTe(TDMCTe &dm, const QList<int> &notas, bool geraReceber)
{
    TQuery &c = dm.QCTe;
    // Pending screen edits are posted first so ctevl reflects what the user typed.
    if (c.State() == dsInsert || c.State() == dsEdit)
        c.Post();
    // The window-less save refuses what the screen refuses.
    const kv::Decimal valor = coluna(c, "ctevl")->AsDecimal();
    if (!(valor > kv::Decimal()))
        throw Exception(QStringLiteral("O campo: Valor do Serviço deve ser maior que zero"));
    if (!emCentavos(valor))
        throw Exception(recusaCentavos(valor));
    TQuery &p = dm.QCTePlpg;
    // Parcels are checked only when receivables are to be made and the parcel set is open and
    // holds rows.
    if (geraReceber && p.Active() && !p.IsEmpty()) {
        std::vector<kv::Decimal> parcelas;
        for (p.First(); !p.Eof(); p.Next())
            parcelas.push_back(coluna(p, "cteplpgv")->AsDecimal());
        if (const auto recusa = ConferirParcelas(parcelas, valor))
            throw Exception(*recusa);
    }
    // Every check above runs before the transaction starts, so a refusal leaves no transaction
    // open.
    TControleTransacao::IniciarTransacao(&dm);
    try {
        const int codigo = coluna(c, "ctecod")->AsInteger();
        // An existing CT-e is saved only as the screen read it: entered and
        // unnumbered on its locked row.
        if (const auto estado = TravarCTe(codigo))
            ConferirTransicao(AcaoCTe::Gravar, *estado);
        // A new CT-e has no row yet, so TravarCTe found nothing and no check ran; this apply
        // creates the row.
        c.ApplyUpdates();

        // Each listed invoice is decided on its locked row (lower codes
        // first): one being linked to another CT-e, cancelled or deleted on
        // another workstation since it was picked is waited for and then
        // refused.
        if (!notas.isEmpty()) {
            QStringList marcas;
            QVariantList valores;
            for (const int nf : notas) {
                // Notas {7, 3} give the text "(:0,:1)" with values 7 and 3; the rows are locked in
                // nfcod order.
                marcas << QStringLiteral(":%1").arg(valores.size());
                valores << nf;
            }
            const auto linhas = AbreConsulta(QStringLiteral("select nfcod, nfnum, coalesce(nfctecod, 0) as nfctecod, "
                                                            "coalesce(nfsta, '') as nfsta from nf where nfcod in (")
                                                 + marcas.join(u',')
                                                 + QStringLiteral(") order by nfcod for update"),
                                             valores);
            QList<int> encontradas;
            for (; !linhas->Eof(); linhas->Next()) {
                const int numero = coluna(*linhas, "nfnum")->AsInteger();
                if (coluna(*linhas, "nfsta")->AsString().trimmed() == QLatin1String("EX"))
                    throw Exception(QStringLiteral("A nota %1 foi cancelada e não pode ser relacionada ao CT-e")
                                        .arg(numero));
                const int outro = coluna(*linhas, "nfctecod")->AsInteger();
                if (outro > 0 && outro != codigo)
                    throw Exception(QStringLiteral("A nota %1 já está relacionada ao CT-e %2").arg(numero).arg(outro));
                encontradas << coluna(*linhas, "nfcod")->AsInteger();
            }
            // A code that matches no row throws only after every row found has passed the checks
            // above.
            for (const int nf : notas)
                if (!encontradas.contains(nf))
                    throw Exception(QStringLiteral("A nota de código %1 não foi encontrada").arg(nf));
        }

        if (geraReceber) {
            for (p.First(); !p.Eof(); p.Next()) {
                // Parcels that already carry a CT-e code keep it; only new ones get this CT-e's
                // code.
                if (coluna(p, "cteplpgctecod")->AsInteger() > 0)
                    continue;
                p.Edit();
                coluna(p, "cteplpgctecod")->SetAsInteger(codigo);
                p.Post();
            }
            p.ApplyUpdates();
        } else if (p.Active()) {
            // Without receivables, the parcel edits on screen are discarded and the set is closed.
            p.CancelUpdates();
            p.Close();
        }

        // The key row is created once; its key and protocols are written
        // only by the service, never from the screen's copy.
        TQuery &x = dm.QCTeXML;
        // The row is looked for in the database, not in the screen's dataset; when it exists, any
        // pending screen changes to it are dropped.
        if (!ExisteRegistro(QStringLiteral("select ctexmlctecod from ctexml where ctexmlctecod = :0"), codigo)) {
            if (!x.Active()) {
                x.Params[0].SetAsInteger(codigo);
                x.Open();
            }
            if (x.IsEmpty()) {
                x.Append();
                coluna(x, "ctexmlctecod")->SetAsInteger(codigo);
                x.Post();
            } else if (coluna(x, "ctexmlctecod")->AsInteger() != codigo) {
                x.Edit();
                coluna(x, "ctexmlctecod")->SetAsInteger(codigo);
                x.Post();
            }
            x.ApplyUpdates();
        } else if (x.Active() && x.UpdatesPending()) {
            x.CancelUpdates();
        }

        // All links to this CT-e are cleared and then set again for the listed invoices only, so
        // an invoice dropped from the list loses its link.
        ExecutaSQL(QStringLiteral("update nf set nfctecod = 0 where nfctecod =:0"), codigo);
        for (const int nf : notas)
            ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod =:1"), QVariantList{codigo, nf});

        // Cached updates are marked done only after the commit, so a failed commit leaves them as
        // they were.
        TControleTransacao::ConfirmarTransacao(&dm);
        c.CommitUpdates();
        if (p.Active())
            p.CommitUpdates();
        if (x.Active())
            x.CommitUpdates();
    } catch (...) {
        // Every failure after the transaction starts, refusals included, rolls back the whole save
        // before the exception goes on.
        TControleTransacao::DesfazerTransacao(&dm);
        throw;
    }
}

} // namespace regrascte
