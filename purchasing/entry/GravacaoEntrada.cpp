/*
 * Checks a goods entry's header before it is saved and then writes the whole entry in one
 * transaction. ConfereCabecalhoEntrada runs first: it fills derived header fields and refuses a
 * header whose own data or totals do not agree with its lines, payables or dates. It raises
 * ERecusaCabecalhoEntrada with the field to focus, or EAbort when the user declines a question.
 * GravaEntrada then closes the purchase order, numbers an own-issue entry, writes the NF-e row,
 * expenses, lines, payables and cached rows, posts stock, runs the follow-up services and commits.
 * Any failure rolls back and gives the header back its old number and series.
 */
#include "purchasing/entry/GravacaoEntrada.h"

#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/nfe/issuing/RotinasNFe.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "purchasing/orders/GravacaoEntradaPedido.h"
#include "purchasing/entry/TServicoLancarSugestaoPreco.h"
#include "purchasing/entry/TServicoLancarEntradaCega.h"
#include "registers/RotinasCadastros.h"

#include <QLocale>
#include <QStringList>

#include <vector>

namespace gravacaoentrada {

using kv::Decimal;

QString formata(const Decimal &v)
{
    // "#,##0.00" in the program's format: thousands '.', decimals ','.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Rounds half-even to two places before formatting, so header and line totals compare as they
    // are shown, not by their hidden digits.
    return br.toString(v.round(2, kv::Rounding::HalfEven).toDouble(), 'f', 2);
}

// Sums one column over every row of the dataset, read by record index rather than by moving the
// cursor.
Decimal soma(const TDataSet &itens, const char *coluna)
{
    Decimal total;
    const TField *f = itens.FieldByName(QString::fromLatin1(coluna));
    for (int i = 1; i <= itens.RecordCount(); ++i) {
        Decimal v;
        // A value that Decimal::fromVariant does not accept, such as a null cell, is left out of
        // the sum rather than failing it.
        if (Decimal::fromVariant(itens.ValueAt(i, f), &v))
            total = total + v;
    }
    return total;
}

// The products of the entry's lines.
std::vector<int> produtosLinhas(const TDataSet &itens)
{
    // One product per line in line order, so a product on two lines appears twice.
    std::vector<int> produtos;
    const TField *f = itens.FieldByName(QStringLiteral("nfiprocod"));
    for (int i = 1; i <= itens.RecordCount(); ++i)
        produtos.push_back(itens.ValueAt(i, f).toInt());
    return produtos;
}

// Writes the own-issue number and series into the posted header.
void numeraCabecalho(TDataSet &nota, const QVariant &numero, const QVariant &serie)
{
    nota.Edit();
    nota.FieldByName(QStringLiteral("nfnum"))->SetValue(numero);
    nota.FieldByName(QStringLiteral("nfserie"))->SetValue(serie);
    nota.Post();
}

// Null, inactive or unchanged datasets report false, so callers can pass optional datasets without
// checking them first.
bool pendente(const TDataSet *ds)
{
    return ds && ds->Active() && ds->UpdatesPending();
}

// Every row of the dataset in turn, the current one restored after.
template <typename F> void cadaLinha(TDataSet &ds, F passo)
{
    // Leaves the cursor at Eof once every row has been visited.
    for (ds.First(); !ds.Eof(); ds.Next())
        passo();
}

} // namespace gravacaoentrada

namespace kv {

// Compares each header total with the sum of its line column after both are formatted to two
// places, and stops at the first pair that differs. On a mismatch it stores the header column name
// in `campo` when given and returns the message; it returns empty when all pairs agree.
QString ConfereTotaisCabecalho(const TDataSet &nota, const TDataSet &itens,
                               std::initializer_list<TotalCabecalhoItens> totais, QString *campo)
{
    for (const auto &c : totais) {
        const QString cab = gravacaoentrada::formata(DecimalCampo(nota, c.cabecalho));
        const QString itm = gravacaoentrada::formata(gravacaoentrada::soma(itens, c.item));
        // For example, a header of 1000.00 against lines summing 999.995 both show "1.000,00" and
        // pass, while 100.00 against 99.99 stops here with both shown values.
        if (cab == itm)
            continue;
        if (campo)
            *campo = QString::fromLatin1(c.cabecalho);
        return QStringLiteral("Campo :") + QString::fromUtf8(c.rotulo)
               + QStringLiteral(". Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :") + cab
               + QStringLiteral("\r\nVl. Itens:") + itm;
    }
    return QString();
}

QString ConfereCabecalhoItens(const TDataSet &nota, const TDataSet &itens)
{
    // Each triple is the label shown, the header column and the line column. Checking stops at the
    // first triple that differs, so later totals are not reported in the same message.
    const QString mensagem = ConfereTotaisCabecalho(
        nota, itens,
        {{"Vl Produtos", "nfvlpro", "nfivl"},
         {"BC. ICMS", "nfbcicms", "nfibcicms"},
         {"Vl. ICMS", "nfvlicms", "nfivlicms"},
         {"BC ICMS ST", "nfbcicmsst", "nfibcicmsst"},
         {"Vl. ICMS ST", "nfvlicmsst", "nfivlicmsst"},
         {"Vl. Seguro", "nfvlseguro", "nfivlseguro"},
         {"Vl. Desconto", "nfvldesc", "nfivldesc"},
         {"Vl. IPI", "nfvlipi", "nfivlipi"},
         {"Vl. Isento", "nfvlisento", "nfivlisento"}});
    // A non-empty refusal gets a trailing line break, so a caller can append further text.
    return mensagem.isEmpty() ? mensagem : mensagem + QStringLiteral("\r\n");
}

// Checks the typed access key against the entry's number and series. Only the digits are kept,
// returned through `digitos` and validated before the number and series are read back out of them.
QString ConfereChaveEntrada(const QString &chave, int numero, const QString &serie, QString *digitos)
{
    if (chave.trimmed().isEmpty())
        return QStringLiteral("Informe a chave da nota fiscal.");
    QString d;
    // Separators typed inside the key are dropped, so spaced or dotted keys validate the same way
    // as bare ones.
    for (const QChar ch : chave)
        if (ch.isDigit())
            d += ch;
    if (digitos)
        *digitos = d;
    if (!ValidaChaveNFe(d))
        return QStringLiteral("Chave Inválida.");
    // In the 44-digit NF-e access key, digits 26 to 34 hold the invoice number, so "000001234"
    // becomes 1234 and is compared with the typed number.
    const int numeroChave = d.mid(25, 9).toInt();
    if (numeroChave != numero)
        return QStringLiteral("Número de Nota na chave diferente do número de nota informado.\r\n"
                              "Número da Nota na chave  :")
               + QString::number(numeroChave) + QStringLiteral("\r\nNúmero da Nota informado :")
               + QString::number(numero);
    // Digits 23 to 25 hold the series. "001" becomes "1" through toInt, so a typed series of "1"
    // matches but a typed "001" is refused.
    const QString serieChave = QString::number(d.mid(22, 3).toInt());
    if (serieChave != serie.trimmed())
        return QStringLiteral("Série da Nota na chave diferente da série informada.\r\nSérie na chave  :") + serieChave
               + QStringLiteral("\r\nSérie informada :") + serie.trimmed();
    return QString();
}

// Both sides are rounded half-even to two places, so instalments of 100.004 match an invoice of
// 100.00.
bool SomaParcelasConfere(const Decimal &soma, const Decimal &valorNota)
{
    return soma.round(2, Rounding::HalfEven) == valorNota.round(2, Rounding::HalfEven);
}

// Asks f_seqnf for the next own-issue number and series of the company and operation. A missing
// row or a non-positive number leaves numero at 0 or below and raises the layout refusal.
std::pair<int, QString> NumeracaoPropria(int empresa, int operacao)
{
    const QVariantList r =
        RetornaValor(QStringLiteral("select numero,serie from f_seqnf(:0,:1)"), QVariantList{empresa, operacao})
            .toList();
    const int numero = r.value(0).toInt();
    if (numero <= 0)
        throw Exception(QStringLiteral("Layout de impressão não informado na operação."));
    return {numero, r.value(1).toString().trimmed()};
}

// The save path: guard against a second save, bind the cached datasets to their tables, then
// perform every write inside one transaction in a fixed order. Only after the commit are the
// caches cleared and the observation baseline moved.
void GravaEntrada(GravacaoEntrada &g)
{
    using namespace gravacaoentrada;
    // Once committed, the same entry is never written again: a second
    // payable and a second stock posting would follow.
    if (g.Gravada)
        throw Exception(QString::fromUtf8(MensagemEntradaJaGravada));
    g.Aviso.clear();
    TQuery &nota = *g.Nota;
    const int nfcod = InteiroCampo(nota, "nfcod");
    const QString tipo = g.Operacao.tipoOperacao.trimmed();
    const int pedido = InteiroCampo(nota, "nfpccod");
    // An own-issue entry is numbered inside the transaction; a save that
    // fails gives the header back the number and series it had.
    const bool propria = g.Operacao.tipoEmissao == 0;
    // The header's number and series from before the save, kept so desfaz can put them back if an
    // own-issue number was drawn and the save then fails.
    const QVariant numeroAnterior = nota.FieldByName(QStringLiteral("nfnum"))->Value();
    const QVariant serieAnterior = nota.FieldByName(QStringLiteral("nfserie"))->Value();
    bool numerada = false;
    // Rolls back first and only then restores the header, because numbering edits the cached
    // header too and that edit must not survive a failed save.
    const auto desfaz = [&] {
        TControleTransacao::DesfazerTransacao(&g);
        if (numerada)
            numeraCabecalho(nota, numeroAnterior, serieAnterior);
    };

    // The cached rows the save applies by table and key.
    const std::pair<TDataSet *, const char *> tabelas[] = {
        {g.Nota, "nf;nfcod"}, {g.Itens, "nfi;nfinfcod;nfiseq"}, {g.Despesas, "nfod;nfodnfempparcod;nfodforparcod;nfodnum;nfodserie"},
        {g.NFE, "nfe;nfenfcod"}};
    // A dataset that already has an update object or a table name keeps its own setup. The others
    // get the table and key from the definition string.
    for (const auto &[ds, definicao] : tabelas) {
        if (!ds || ds->UpdateObject() || !ds->TableName().isEmpty())
            continue;
        const QString d = QString::fromLatin1(definicao);
        // For example, "nfi;nfinfcod;nfiseq" gives table "nfi" and key fields "nfinfcod;nfiseq",
        // since section(';', 1) keeps everything after the first separator.
        ds->SetTableName(d.section(QLatin1Char(';'), 0, 0));
        ds->SetKeyFieldNames(d.section(QLatin1Char(';'), 1));
    }

    TControleTransacao::IniciarTransacao(&g);
    try {
        // The purchase order is closed with the entry, in its transaction,
        // and first: only an order still open moves, so a second workstation
        // receiving it waits here for the first and then finds it closed.
        if (g.Operacao.cped && pedido > 0
            && ExecutaComValores(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0 and pcempparcod = :1 and "
                                                "pcsta = 'AA'"),
                                 QVariantList{pedido, CodigoEmpresa})
                   != 1)
            throw Exception(MensagemPedidoNaoAberto(pedido));
        // The number of an own-issue entry is drawn now, after every check
        // and before anything of the entry is written, so that a save that
        // fails leaves no gap in the series: the lines' stock rows first,
        // then the series' row, as every save that moves stock and numbers
        // takes them.
        if (propria) {
            // Stock rows are locked before the series row, in the same order as other saves that
            // take both, so two such saves cannot each hold one row and wait for the other.
            TravaEstoqueNumeracao(CodigoEmpresa, produtosLinhas(*g.Itens), true);
            const auto [numero, serie] = NumeracaoPropria(CodigoEmpresa, g.Operacao.codigo);
            numerada = true;
            numeraCabecalho(nota, numero, serie);
        }
        // The payable data is read from the header after numbering, so payables carry the
        // own-issue number drawn above.
        const auto dados = DadosPagarEntrada::DaNota(nota, g.Conta, g.CentroCusto, g.Momento);
        // The price suggestions of the key are written again by the lines;
        // clearing them belongs to the save, and is undone with it.
        TServicoLancarSugestaoPreco{nfcod};
        // The NF-e row of the entry, from the header.
        if (g.NFE && g.NFE->Active()) {
            TQuery &nfe = *g.NFE;
            if (nfe.State() == dsBrowse) {
                if (nfe.IsEmpty())
                    nfe.Append();
                else
                    nfe.Edit();
            }
            // The NF-e row repeats the header's key, number, series, partner and registration
            // data, so it is written after numbering.
            const std::pair<const char *, QVariant> colunas[] = {
                {"nfenfcod", nfcod},
                {"nfenfempparcod", CodigoEmpresa},
                {"nfenfnum", InteiroCampo(nota, "nfnum")},
                {"nfenfserie", TextoCampo(nota, "nfserie")},
                {"nfenfparcod", InteiroCampo(nota, "nfparcod")},
                {"nfecadhorario", nota.FieldByName(QStringLiteral("nfcadhorario"))->Value()},
                {"nfecadusuparcod", InteiroCampo(nota, "nfcadusuparcod")}};
            for (const auto &[c, v] : colunas)
                nfe.FieldByName(QString::fromLatin1(c))->SetValue(v);
            // An entry typed from the partner's invoice ('T') is recorded as already authorized.
            if (TextoCampo(nota, "nftipoemissao") == QLatin1String("T"))
                nfe.FieldByName(QStringLiteral("nfesituacao"))->SetAsString(QStringLiteral("AUTORIZADO"));
            nfe.Post();
        }

        // Other expenses, each with its payable when its operation makes one.
        if (g.Despesas && g.Despesas->Active() && g.Despesas->RecordCount() > 0) {
            TQuery &desp = *g.Despesas;
            cadaLinha(desp, [&] {
                desp.Edit();
                desp.FieldByName(QStringLiteral("nfodnfnum"))->SetValue(InteiroCampo(nota, "nfnum"));
                desp.FieldByName(QStringLiteral("nfodnfserie"))->SetValue(TextoCampo(nota, "nfserie"));
                desp.FieldByName(QStringLiteral("nfodnfparcod"))->SetValue(InteiroCampo(nota, "nfparcod"));
                desp.FieldByName(QStringLiteral("nfodnfcod"))->SetValue(nfcod);
                desp.Post();
                // Only an expense whose operation has opnfcpr 'S' gets a payable. The expense row
                // is posted with the entry's number first, so that payable sees it.
                if (RetornaValor(QStringLiteral("select opnfcpr from opnf where opnfcod = :0"),
                                 InteiroCampo(desp, "nfodopnfcod"))
                        .toString()
                        .trimmed()
                    == QLatin1String("S"))
                    LancaPagarDespesa(desp, dados);
            });
        }

        // The lines: numbers, keys, costs, price suggestions and their
        // stock postings prepared; the postings are written last.
        ContextoGravacaoEntrada c;
        c.Nota = g.FonteNota;
        c.Itens = g.FonteItens;
        c.Operacao = g.Operacao;
        c.Rotina = g.Rotina;
        c.Momento = g.Momento;
        c.Progresso = g.Progresso;
        // Returns the stock postings without writing them, so stock rows stay unlocked through the
        // payable and cached-row writes below.
        const std::vector<PostagemEstoqueItem> postagens = PreparaItensEntrada(c);

        // The entry's own payable.
        // Instalments keyed before the operation was changed to one that
        // makes no payable are discarded: they neither write nor count.
        const bool comParcelas = g.Operacao.geraCPR && g.Parcelas && g.Parcelas->Active();
        // With no instalments counted, parcelas stays at its default value, and the return credit
        // below then measures the whole invoice value.
        const Decimal parcelas = comParcelas ? soma(*g.Parcelas, "cprpgv") : Decimal();
        if (comParcelas && g.Parcelas->RecordCount() > 0)
            LancaPagarEntrada(*g.Parcelas, dados, g.Autorizacao);

        // The cached rows, header first.
        for (TDataSet *ds : {static_cast<TDataSet *>(&nota), static_cast<TDataSet *>(g.Itens),
                             static_cast<TDataSet *>(g.Despesas), static_cast<TDataSet *>(g.NFE)})
            if (pendente(ds))
                ds->ApplyUpdates();

        // What a customer return leaves over its instalments is credit, of
        // the invoice it returns when the operation checks that invoice.
        if (tipo == QLatin1String("DC")) {
            // For example, a return of 150.00 with instalments of 100.00 leaves 50.00 of credit,
            // rounded to four places, added to the returned invoice when the operation validates
            // it, otherwise to this entry itself.
            const Decimal valor = DecimalCampo(nota, "nfvl");
            if (valor > parcelas) {
                // The credit must land on an invoice: a returned sale no
                // longer referenced (its number not found, or the operation
                // changed after the lookup) refuses the save instead of
                // losing the customer's credit.
                const bool validaNota = OperacaoValidaNotaDevolvida(g.Operacao.codigo);
                // Exactly one live ('EX' excluded) invoice must take the credit. Zero rows means
                // the reference is gone, and the save is refused.
                if (ExecutaComValores(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) + "
                                                     "cast(:0 as numeric) where nfcod = :1 and nfsta <> 'EX'"),
                                      QVariantList{(valor - parcelas).round(4, Rounding::HalfEven).toVariant(),
                                                   validaNota ? InteiroCampo(nota, "nfdevolnfcod") : nfcod})
                    != 1)
                    throw Exception(QString::fromUtf8(MensagemNotaDevolvidaSemReferencia));
            }
        }

        // The observation is written only when it differs from the value loaded or last saved.
        if (g.Observacao != g.ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1 "), QVariantList{g.Observacao, nfcod});

        // The stock rows are taken now, as late as the save can: the lines'
        // postings and the entry update, then the commit.
        LancaEstoqueItensEntrada(c, postagens);

        if (g.AtualizaEntrada || tipo == QLatin1String("DC")) {
            TServicoAtualizacaoEntrada atualizacao;
            atualizacao.AdicionaNota(nfcod, InteiroCampo(nota, "nfnum"), TextoCampo(nota, "nfserie"),
                                     InteiroCampo(nota, "nfparcod"), g.Operacao.codigo,
                                     kv::TipoDaOperacao(g.Operacao.codigo));
            atualizacao.Atualiza(true, true);
        }
        // Runs after the stock postings, inside the same transaction, so the blind count rolls
        // back with the rest if a later step fails.
        if (UsaEntradaCega(CodigoEmpresa))
            TServicoLancarEntradaCega(nfcod).Executar();
        if (tipo == QLatin1String("DC")) {
            // Checks that the function exists before calling it, so a database without it fails
            // with a readable message and the whole save rolls back.
            if (RetornaValor(QStringLiteral("select to_regprocedure('f_atualizar_nfidet(integer)') is not null"))
                    .toBool()
                == false)
                throw Exception(QStringLiteral("A rotina de atualização dos itens devolvidos (f_atualizar_nfidet) "
                                               "não está disponível neste banco de dados."));
            ExecutaSQL(QStringLiteral("select f_atualizar_nfidet(:0)"), nfcod);
        }
        // What the closed order had on order goes with it, once the lines
        // are posted, for its own products only: no wait for a recount of
        // the whole company.
        if (g.Operacao.cped && pedido > 0)
            ExecutaSQL(QStringLiteral("select f_estoque_refaz(:0, 'estqtdecompra', array(select distinct pciprocod "
                                      "from pci where pcipccod = :1 and pciprocod is not null order by 1))"),
                       QVariantList{CodigoEmpresa, pedido});
        // After the commit nothing else can roll back, so the catch blocks below only ever see
        // failures raised before this point.
        TControleTransacao::ConfirmarTransacao(&g);
    } catch (const EDBEngineError &e) {
        // SQLSTATE 23505 is a unique violation. Only the one on nf_natural_key is turned into the
        // duplicate-entry message; any other engine error is re-raised unchanged.
        desfaz();
        // The live invoice of that partner, number and series exists: another
        // workstation saved it first.
        if (e.SqlState() == QLatin1String("23505") && e.Message().contains(QLatin1String("nf_natural_key")))
            throw Exception(QString::fromUtf8(MensagemEntradaDuplicada));
        throw;
    } catch (...) {
        // Any other failure, EAbort included, is rolled back the same way and re-raised.
        desfaz();
        throw;
    }
    // Set only after a successful commit, so a save that failed may be retried while one that
    // succeeded is refused at the top.
    g.Gravada = true;
    // Cached changes are cleared only once committed, so a rolled-back save never reaches this
    // step.
    for (TDataSet *ds : {static_cast<TDataSet *>(&nota), static_cast<TDataSet *>(g.Itens),
                         static_cast<TDataSet *>(g.Despesas), static_cast<TDataSet *>(g.NFE),
                         static_cast<TDataSet *>(g.Parcelas)})
        if (ds && ds->Active())
            ds->CommitUpdates();
    g.ObservacaoCarregada = g.Observacao;
}

// The first shortfall starts the message with "Nota gravada; ", and each one after goes on its own
// line, for example "Nota gravada; A\r\nB".
void AcrescentaAvisoEntrada(QString &aviso, const QString &falta)
{
    aviso += (aviso.isEmpty() ? QStringLiteral("Nota gravada; ") : QStringLiteral("\r\n")) + falta;
}

// Turns the header into an adjustment: series "AJ", both dates set to now, product value and total
// set to the sum of line values, and all tax, freight, insurance, other-expense and discount
// totals set to zero. For example, lines of 10.00 and 5.50 give 15.50 for both totals.
void PreparaAjusteEntrada(TQuery &nota, TQuery &itens, const QDateTime &agora)
{
    Decimal total;
    // Walks the lines with the cursor, which is left at Eof afterwards.
    for (itens.First(); !itens.Eof(); itens.Next())
        total = total + itens.FieldByName(QStringLiteral("nfivl"))->AsDecimal();
    const auto define = [&nota](const char *campo, const QVariant &valor) {
        nota.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    define("nfserie", QStringLiteral("AJ"));
    define("nfdtemi", agora);
    define("nfdtsai", agora);
    define("nfvlpro", total.toVariant());
    define("nfvl", total.toVariant());
    for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete", "nfvlseguro",
                          "nfvloutrasdesp", "nfvlipi", "nfvldesc"})
        define(c, 0);
}

// Validates the header and fills its derived fields in a fixed order. Some fields (species,
// expense apportionment, model, key digits, status) are already set when a later check refuses.
// nfcod is drawn from its sequence only as the last step, after every check and question has
// passed.
void ConfereCabecalhoEntrada(const CabecalhoParaGravar &c)
{
    using C = CampoCabecalhoEntrada;
    const DadosOperacao &op = c.Operacao;
    const QString tipo = op.tipoOperacao.trimmed();
    TQuery &nota = *c.Nota;
    TQuery &itens = *c.Itens;
    const auto campo = [&nota](const char *nome) { return nota.FieldByName(QString::fromLatin1(nome)); };
    const auto inteiro = [&campo](const char *nome) { return campo(nome)->AsInteger(); };
    const auto texto = [&campo](const char *nome) { return campo(nome)->AsString().trimmed(); };
    const auto define = [&campo](const char *nome, const QVariant &valor) {
        if (valor.isValid())
            campo(nome)->SetValue(valor);
        else
            campo(nome)->Clear();
    };
    // Every refusal throws, carrying the field the screen should focus, or C::Nenhum when none
    // applies.
    const auto recusa = [](const QString &mensagem, C onde = C::Nenhum) {
        throw ERecusaCabecalhoEntrada(mensagem, onde);
    };
    // A missing callback counts as a "no": the question ends the check with EAbort instead of
    // saving.
    const auto confirma = [&c](const QString &pergunta) {
        if (!c.Confirma || !c.Confirma(pergunta))
            throw EAbort();
    };
    // Expenses are apportioned over the lines before the totals are compared further down, so the
    // line sums already include them.
    campo("nfespecie")->SetValue(op.especie);
    RateiaDespesas(nota, itens, *c.Despesas);
    if (op.estoquePendente.trimmed() == QLatin1String("S") && c.Aviso)
        c.Aviso(QStringLiteral("Foi selecionado uma operação que trata avaria.\r\nTodos os produtos serão laçados com "
                               "o estoque \"Pendente\"."));
    if (inteiro("nfopnfcod") <= 0)
        recusa(QStringLiteral("Informe a operação da nota fiscal."), C::Operacao);
    if (inteiro("nfparcod") <= 0)
        recusa(QStringLiteral("Informe o Parceiro da nota fiscal."), C::Parceiro);
    if (c.CentroCusto.trimmed().isEmpty())
        recusa(QStringLiteral("Informe o Centro de Custo."), C::CentroCusto);
    if (c.Conta.trimmed().isEmpty())
        recusa(QStringLiteral("Informe a Conta Gerencial."), C::Conta);
    // A returned item the supplier's file did not link waits for its product.
    if (itens.Active())
        for (itens.First(); !itens.Eof(); itens.Next())
            if (itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger() <= 0)
                recusa(QStringLiteral("Há item sem produto na nota: corrija-o antes de gravar."), C::Itens);
    if (c.Devolucao) {
        if (inteiro("nfmotivdevolnfcod") <= 0)
            recusa(QStringLiteral("Informe o Motivo da Devolução"));
        if (inteiro("nfrcaparcod") <= 0)
            recusa(QStringLiteral("Informe o RCA da nota fiscal de venda."));
    }
    campo("nfmodelo")->SetValue(c.Modelo);
    // The key is checked only for model 55 entries whose operation status is not 'G' and whose
    // operation's emission type is not 'P'.
    if (op.status.trimmed() != QLatin1String("G") && c.Modelo == QLatin1String("55")
        && RetornaValor(QStringLiteral("select opnftipoemissaonf from opnf where opnfcod=:0"), op.codigo)
                   .toString()
                   .trimmed()
               != QLatin1String("P")) {
        TQuery &nfe = *c.NFE;
        QString digitos;
        const QString problema = ConfereChaveEntrada(nfe.FieldByName(QStringLiteral("nfechave"))->AsString(),
                                                     inteiro("nfnum"), texto("nfserie"), &digitos);
        if (!problema.isEmpty())
            recusa(problema);
        if (nfe.State() == dsBrowse)
            nfe.Edit();
        // The key is stored as digits only, as ConfereChaveEntrada returned it.
        nfe.FieldByName(QStringLiteral("nfechave"))->SetAsString(digitos);
    }
    const QString status = op.status.trimmed();
    // Operations of status 'C' and types AJ, PA and EF are saved as 'SA'; every other entry starts
    // as 'NA'.
    campo("nfsta")->SetValue(status == QLatin1String("C") || tipo == QLatin1String("AJ") || tipo == QLatin1String("PA")
                                     || tipo == QLatin1String("EF")
                                 ? QStringLiteral("SA")
                                 : QStringLiteral("NA"));
    // The duplicate lookup runs only for entries not of own issue. An own-issue entry has no
    // number yet, since it is drawn in the save.
    if (op.tipoEmissao != 0 && EntradaJaCadastrada(c.Empresa, inteiro("nfparcod"), inteiro("nfnum"), texto("nfserie")))
        recusa(QString::fromUtf8(MensagemEntradaDuplicada));
    if (itens.RecordCount() == 0)
        recusa(QStringLiteral("Informe os itens da nota fiscal."));
    // The cost-difference tolerance comes from the company's configuration, with a null setting
    // read as zero.
    Decimal tolerancia;
    Decimal::fromVariant(
        RetornaValor(QStringLiteral("select coalesce(confdifcustoentrada, 0) from conf where confempparcod = :0"),
                     c.Empresa),
        &tolerancia);
    ConfereDiferencaCusto(c.FonteNota, c.FonteItens, op, tolerancia);
    TQuery *parcelas = c.Parcelas;
    if (op.geraCPR && (!parcelas || !parcelas->Active() || parcelas->RecordCount() == 0))
        recusa(QStringLiteral("Informe as condições de pagamento."));
    const auto data = [&campo](const char *nome) {
        const TField *f = campo(nome);
        return f->IsNull() ? QDateTime() : f->AsDateTime();
    };
    // A missing exit date is taken as the emission date, so the date checks below still have two
    // valid dates.
    const QDateTime emissao = data("nfdtemi"), saida = data("nfdtsai").isValid() ? data("nfdtsai") : emissao;
    if (SaidaAntesDaEmissao(emissao, saida))
        recusa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao.date() > c.Agora.date())
        recusa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida.date() > c.Agora.date())
        recusa(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    // For example, emission on the 1st and exit on the 10th gives 9 days and asks the milder
    // question. Exit on the 12th gives 11 days and asks the stronger one. 7 days or fewer asks
    // nothing.
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias >= 11)
        confirma(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja "
                                "lançar mesmo assim?"));
    else if (dias > 7)
        confirma(QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. "
                                "Deseja continuar?"));
    ConfereDespesasNaoRateadas(itens, *c.Despesas);
    // The instalment sum must equal the invoice value to the cent, as SomaParcelasConfere compares
    // them.
    if (op.geraCPR && !SomaParcelasConfere(c.TotalParcelas, campo("nfvl")->AsDecimal()))
        recusa(QString::fromUtf8(MensagemSomaParcelas));
    const QString totais = ConfereCabecalhoItens(nota, itens);
    if (!totais.isEmpty())
        recusa(totais);
    // Entries of status 'G' or 'GC' need a freight type. Freight type 'F' with no freight expense
    // asks first, but only when the company's configuration enables that check.
    if (status == QLatin1String("G") || status == QLatin1String("GC")) {
        if (texto("nftipofrete").isEmpty())
            recusa(QStringLiteral("Informe o tipo de Frete"));
        if (texto("nftipofrete") == QLatin1String("F") && !ExisteDespesaFrete(*c.Despesas)
            && RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod = :0"), c.Empresa)
                       .toString()
                       .trimmed()
                   == QLatin1String("S"))
            confirma(QStringLiteral("Nenhuma despesa com frete foi lançada.\r\nDeseja continuar para posterior "
                                    "lançamento de Conhecimento de Transporte?"));
    }
    // The exit date left empty is filled with the emission date before saving.
    if (texto("nfdtsai").isEmpty())
        define("nfdtsai", campo("nfdtemi")->Value());
    // A customer return stores the RCA's supervisor, and an invalid result clears that field,
    // before the returned invoice's number, series and reason are required.
    if (tipo == QLatin1String("DC")) {
        define("nfsupparcod", RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"),
                                           inteiro("nfrcaparcod")));
        if (inteiro("nfdevolnum") <= 0)
            recusa(QStringLiteral("Informe o numero da nota de devolução."), C::NumeroDevolucao);
        if (texto("nfdevolserie").isEmpty())
            recusa(QStringLiteral("Informe a serie da nota de devolução."), C::SerieDevolucao);
        if (inteiro("nfmotivdevolnfcod") <= 0)
            recusa(QStringLiteral("Informe o motivo de devolução."), C::MotivoDevolucao);
    }
    // An own-issue entry takes its number and series inside the save's
    // transaction (GravaEntrada): one drawn here would be lost by a save
    // that fails.
    campo("nftipoemissao")->SetValue(op.tipoEmissao == 0 ? QStringLiteral("P") : QStringLiteral("T"));
    // The entry's code is drawn from the sequence only once every refusal and question above has
    // passed.
    define("nfcod", RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")));
}

} // namespace kv
