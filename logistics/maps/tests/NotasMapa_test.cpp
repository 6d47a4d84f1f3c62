/*
 * Tests the invoice prints of TDMMapa (layouts 41, 42 and 39) on a recording canvas, and the
 * status changes a print writes to nf and nfs. Paginas keeps every recorded operation, both texts
 * and rules, so the tests can find the rules that bound a block. Textos, Conta and Acha filter and
 * search those operations. The fixture only sets SQLNotas; each test seeds its own invoices with
 * CriaNotasMapa(db, invoices, items per invoice), as the counts it checks show.
 */
#include "logistics/maps/TDMMapa.h"
#include "logistics/maps/tests/DadosMapa.h"

#include "platform/report/CanvasRave.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One recorded canvas operation.
struct Op {
    // The first character of the record line: 'E' for a text, 'L' for a rule.
    QChar tipo;
    double x = 0, y = 0;
    QString fonte, texto;
};

// Unlike the map tests' parser, this keeps every operation and skips only the "P" lines, which
// start a new page.
std::vector<std::vector<Op>> Paginas(const QStringList &registro)
{
    std::vector<std::vector<Op>> paginas(1);
    for (const QString &l : registro) {
        if (l == QLatin1String("P")) {
            paginas.emplace_back();
            continue;
        }
        Op op;
        op.tipo = l.at(0);
        const QStringList partes = l.section(u'|', 0, 0).split(u' ');
        op.x = partes.value(1).toDouble();
        op.y = partes.value(2).toDouble();
        // Only texts get a font and a string; rules keep just their coordinates.
        if (op.tipo == u'E') {
            op.fonte = partes.mid(3).join(u' ');
            op.texto = l.section(u'|', 1);
        }
        paginas.back().push_back(op);
    }
    return paginas;
}

// The text operations of a page, optionally only those at column x. A negative x matches any
// column, and the +1 shift lets x = 0 match under qFuzzyCompare.
std::vector<Op> Textos(const std::vector<Op> &pagina, double x = -1)
{
    std::vector<Op> r;
    for (const Op &op : pagina)
        if (op.tipo == u'E' && (x < 0 || qFuzzyCompare(op.x + 1, x + 1)))
            r.push_back(op);
    return r;
}

// Counts the texts at column x (any column when x is negative) that start with inicio.
int Conta(const std::vector<Op> &pagina, const QString &inicio, double x = -1)
{
    int n = 0;
    for (const Op &op : Textos(pagina, x))
        n += op.texto.startsWith(inicio);
    return n;
}

// Returns the first text, in any column, that starts with inicio; nullptr when none does. The
// pointer refers into pagina.
const Op *Acha(const std::vector<Op> &pagina, const QString &inicio)
{
    for (const Op &op : pagina)
        if (op.tipo == u'E' && op.texto.startsWith(inicio))
            return &op;
    return nullptr;
}

class NotasMapaImpressao : public ::testing::Test
{
protected:
    void SetUp() override { SQLNotas = kv::test::SelecaoNotas(); }

    // Returns the raw record so each test can parse it into pages itself.
    QStringList Imprime(int layout)
    {
        // Each print gets a new canvas and a new TDMMapa.
        kv::CanvasGravacao canvas(1.0);
        TDMMapa dm;
        dm.ComponenteNota(layout)->Executa(canvas);
        return canvas.Registro;
    }

    // The status of every invoice in number order, joined with commas; for example, two printed
    // invoices give "IM,IM".
    QString Status() { return db.scalar("select string_agg(nfsta, ',' order by nfnum) from nf"); }

    kv::test::TestDatabase db;
    // Declared after db, so db exists when sessao is built from it.
    kv::test::SessaoMapa sessao{db};
};

TEST_F(NotasMapaImpressao, Layout41BreaksAfterFortyItemsWithTheFullHeaderAndMarksTheInvoicePrinted)
{
    // One invoice with 45 items: more than fit on a page of layout 41.
    kv::test::CriaNotasMapa(db, 1, 45);
    const auto paginas = Paginas(Imprime(41));
    ASSERT_EQ(paginas.size(), 2u);
    // Item lines are the texts at x 7.6 that start with "5102": 40 on the first page, the
    // remaining 5 on the second.
    EXPECT_EQ(Conta(paginas[0], "5102", 7.6), 40);
    EXPECT_EQ(Conta(paginas[1], "5102", 7.6), 5);
    const auto segunda = Textos(paginas[1]);
    ASSERT_FALSE(segunda.empty());
    // The second page repeats the full header: the order line comes first, at the top of the page.
    EXPECT_TRUE(segunda.front().texto.startsWith("PEDIDO: 0000100"));
    EXPECT_DOUBLE_EQ(segunda.front().y, 0.5);
    EXPECT_EQ(Conta(paginas[1], "COND. PAGAMENTO : "), 1);
    EXPECT_EQ(Conta(paginas[1], "QTD  ", 0.3), 1);
    // The item count printed is that of the whole invoice (45), not of the page.
    EXPECT_EQ(Conta(paginas[1], "QTDE DE ITENS: 0045"), 1);
    // A second rule, one line below the first, closes the full page.
    int regras = 0;
    // Walks backwards from the end of page one and counts the rules that close it, stopping at the
    // first operation that is not a rule.
    for (auto it = paginas[0].rbegin(); it != paginas[0].rend() && it->tipo == u'L'; ++it)
        ++regras;
    EXPECT_EQ(regras, 2);

    EXPECT_EQ(Status(), "IM");
    // After a print, the old FT history row is closed (nfsdhf set), and a new open IM row exists
    // with party 3 and an empty note.
    EXPECT_EQ(db.scalar("select string_agg(nfsnfsta || ':' || (nfsdhf is null) || ':' || coalesce(nfsparcod, 0) || "
                        "':' || coalesce(nfsobs, 'null'), ',' order by nfsnfsta) from nfs"),
              "FT:false:0:null,IM:true:3:");
}

TEST_F(NotasMapaImpressao, EachInvoiceStartsAPageAndCountsItsOwnItems)
{
    // Two invoices of 3 items each: each one must start its own page.
    kv::test::CriaNotasMapa(db, 2, 3);
    const auto paginas = Paginas(Imprime(41));
    ASSERT_EQ(paginas.size(), 2u);
    for (const auto &pagina : paginas) {
        EXPECT_EQ(Conta(pagina, "QTDE DE ITENS: 0003", 0.3), 1);
        EXPECT_EQ(Conta(pagina, "5102", 7.6), 3);
    }
    EXPECT_EQ(Conta(paginas[1], QString("PEDIDO: 0000100").leftJustified(25) + "CONTROLE: 000501"), 1);
    EXPECT_EQ(Status(), "IM,IM");
}

TEST_F(NotasMapaImpressao, ADatabaseErrorWritesNoStatus)
{
    kv::test::CriaNotasMapa(db, 2, 2);
    // Failing in the middle of the marks: neither invoice is left 'IM'
    // without its history row.
    db.exec("create function recusa_nfs() returns trigger language plpgsql as $$ begin "
            "if new.nfsnfsta = 'IM' and new.nfsnfnum = 501 then raise exception 'recusado'; end if; "
            "return new; end $$;"
            "create trigger recusa_nfs before insert on nfs for each row execute function recusa_nfs()");
    // Layout 42 marks the invoices too; the trigger makes the mark for invoice 501 fail.
    EXPECT_ANY_THROW(Imprime(42));
    EXPECT_EQ(db.scalar("select nfsta from nf where nfnum = 501"), "FT");
    EXPECT_EQ(db.scalar("select count(*) from nfs where nfsnfnum = 501 and nfsnfsta = 'FT' and nfsdhf is null"), "1");
    EXPECT_EQ(db.scalar("select count(*) from nfs where nfsnfnum = 501"), "1");
    // The failed print must not leave the session's connection inside an open transaction.
    EXPECT_FALSE(sessao.database.InTransaction());

    // Failing while drawing: nothing is marked.
    db.exec("update nf set nfsta = 'FT'; delete from nfs where nfsnfsta = 'IM'; update nfs set nfsdhf = null;"
            "alter table pp rename to pp_fora");
    // The error comes before any mark: both invoices stay FT with their FT rows open.
    EXPECT_ANY_THROW(Imprime(41));
    EXPECT_EQ(Status(), "FT,FT");
    EXPECT_EQ(db.scalar("select count(*) from nfs where nfsdhf is null and nfsnfsta = 'FT'"), "2");
}

TEST_F(NotasMapaImpressao, Layout39PrintsTheFirstInvoiceTwiceAndWritesNoStatus)
{
    // Three invoices of 2 items each; layout 39 prints only the first invoice (500), in two copies
    // on one page.
    kv::test::CriaNotasMapa(db, 3, 2);
    const auto paginas = Paginas(Imprime(39));
    ASSERT_EQ(paginas.size(), 1u);
    const auto textos = Textos(paginas[0]);
    std::vector<double> cabecalhos;
    for (const Op &op : textos) {
        EXPECT_FALSE(op.texto.contains("CONTROLE: 000501") || op.texto.contains("CONTROLE: 000502"));
        if (op.texto.contains("CONTROLE: 000500"))
            cabecalhos.push_back(op.y);
    }
    ASSERT_EQ(cabecalhos.size(), 2u);
    // The lower copy starts below the upper one, padded to its line budget.
    EXPECT_GT(cabecalhos[1], cabecalhos[0]);
    EXPECT_EQ(Conta(paginas[0], "QTDE DE ITENS: 0002"), 2);
    // The blank line of 100 spaces is the padding that places the lower copy.
    EXPECT_GE(Conta(paginas[0], QString(100, u' ')), 1);
    // Layout 39 changes no status and adds no history row; the count stays at the three seeded
    // rows.
    EXPECT_EQ(Status(), "FT,FT,FT");
    EXPECT_EQ(db.scalar("select count(*) from nfs"), "3");
}

TEST_F(NotasMapaImpressao, AnEmptySetPrintsOneBlankHeaderAndWritesNothing)
{
    kv::test::CriaNotasMapa(db, 1, 1);
    // QString::replace changes every "where" in the selection, so no invoice is selected.
    SQLNotas = kv::test::SelecaoNotas().replace("where", "where false and");
    for (int layout : {41, 42, 39}) {
        SCOPED_TRACE(layout);
        const auto paginas = Paginas(Imprime(layout));
        ASSERT_EQ(paginas.size(), 1u);
        // With no invoice, each layout still prints a header with zero numbers and an empty name,
        // but no item count.
        EXPECT_EQ(Conta(paginas[0], QString("PEDIDO: 0000000").leftJustified(25) + "CONTROLE: 000000"), 1);
        EXPECT_EQ(Conta(paginas[0], "CLIENTE: 0000 - "), 1);
        EXPECT_EQ(Conta(paginas[0], "QTDE DE ITENS"), 0);
    }
    EXPECT_EQ(Status(), "FT");
}

// The instalment lines below the condition line, for a few sets of amounts.
TEST_F(NotasMapaImpressao, InstalmentsFourPerLineWithTheirSeparatorCut)
{
    kv::test::CriaNotasMapa(db, 1, 1);
    struct Caso {
        // Comma-separated amounts with a point as the decimal mark, passed unchanged into SQL.
        const char *valores;  // the amounts of the instalments, in order
        QStringList linhas;   // the texts between the two rules
    };
    const QString p1 = "1-1      01/01/2027 12,00 | ";
    const QString p2 = "1-2      01/02/2027 1.234,50";  // 10 characters with " |": cut to 8
    const QString p3 = "1-3      01/03/2027 5,00 |  ";
    const QString p4 = "1-4      01/04/2027 7,00 |  ";
    const QString p5 = "1-5      01/05/2027 99,90 | ";
    // No instalment leaves one empty line between the rules. Four instalments fill one line,
    // followed by an empty second line. A fifth instalment starts the second line.
    const Caso casos[] = {
        {"", {""}},
        {"12", {p1}},
        {"12,1234.5,5,7", {p1 + ' ' + p2 + ' ' + p3 + ' ' + p4, ""}},
        {"12,1234.5,5,7,99.9", {p1 + ' ' + p2 + ' ' + p3 + ' ' + p4, p5}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valores);
        // Clears the instalments of the previous case and puts the invoice back to FT before this
        // case prints.
        db.exec("delete from cprpg; delete from cpr; update nf set nfsta = 'FT'");
        const QStringList valores = QString(caso.valores).split(',', Qt::SkipEmptyParts);
        // The receivable header is written only when there are amounts; without it, the condition
        // prints no payment type.
        if (!valores.isEmpty())
            db.exec("insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) "
                    "values (1, 1, 'CRC', 500, '1', 7)");
        // Instalment i + 1 falls due i months after 2027-01-01: 1-1 on 01/01, 1-2 on 01/02, and so
        // on.
        for (int i = 0; i < valores.size(); ++i)
            db.exec(QString("insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, "
                            "cprpgtccod, cprpgsta) values (1, 1, %1, date '2027-01-01' + interval '%2 month', %3, 1, "
                            "'A')")
                        .arg(i + 1)
                        .arg(i)
                        .arg(valores[i]));
        const auto pagina = Paginas(Imprime(41)).front();
        // Texts from the condition line to the rule that closes the block.
        QStringList linhas;
        bool dentro = false;
        int regras = 0;
        QString condicao;
        // Starts collecting after the condition line, which itself is not collected, and stops at
        // the second rule after it. The first rule only opens the block.
        for (const Op &op : pagina) {
            if (op.tipo == u'E' && op.texto.startsWith("COND. PAGAMENTO")) {
                condicao = op.texto.trimmed();
                dentro = true;
            } else if (dentro && op.tipo == u'L' && ++regras == 2) {
                break;
            } else if (dentro && op.tipo == u'E') {
                linhas << op.texto;
            }
        }
        EXPECT_EQ(condicao, valores.isEmpty() ? "COND. PAGAMENTO :  - 30 DIAS" : "COND. PAGAMENTO : BOLETO - 30 DIAS");
        EXPECT_EQ(linhas, caso.linhas);
    }
}

// The header, item, totals and closing lines of each layout.
TEST_F(NotasMapaImpressao, LayoutDetailsOfTheThreePrints)
{
    kv::test::CriaNotasMapa(db, 1, 2);
    // Gives product 1's items a value in nfi_orig_uvessegcod; layout 42 is expected to print
    // "(UN)" after the description.
    db.exec("update nfi set nfi_orig_uvessegcod = 2 where nfipprocod = 1");
    struct Caso {
        int layout;
        const char *fonte;
        // Also per layout: the font of the header, the columns of the unit and of the reference,
        // the description and its padded width, and the length of the '=' rule.
        double xUnidade, xReferencia;  // negative: not printed
        const char *descricao;
        int largura;  // of the description
        int iguais;
    };
    const Caso casos[] = {
        {41, "Verdana 10 N", 4.3, 5.2, "PRODUTO 001 MARCA CX12", 42, 70},
        {42, "Verdana 10 N", 4.5, -1, "PRODUTO 001 MARCA CX12 (UN)", 50, 90},
        {39, "Verdana 7 N", 3.5, 4.6, "PRODUTO 001 MARCA CX12", 44, 96},
    };
    const QString cabecalho = QString("PEDIDO: 0000100").leftJustified(25) +
                              QString("CONTROLE: 000500").leftJustified(25) +
                              QString("OPERACAO : 1 VENDA").leftJustified(45);
    const QString datas = QString("DATA DE EMISSAO: 01/12/2026").leftJustified(30) +
                          QString("CARREGAMENTO: 0033").leftJustified(30) + QString("PESO : 12,50").rightJustified(25);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.layout);
        // Each layout starts from invoices in FT, as before the first print.
        db.exec("update nf set nfsta = 'FT'");
        const auto pagina = Paginas(Imprime(caso.layout)).front();
        const Op *c = Acha(pagina, "PEDIDO:");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->texto, cabecalho);
        EXPECT_EQ(c->fonte, caso.fonte);
        EXPECT_DOUBLE_EQ(c->x, 0.3);
        EXPECT_TRUE(Acha(pagina, datas));
        EXPECT_EQ(Acha(pagina, "CLIENTE: ")->texto, QString("CLIENTE: 0007 - CLIENTE UM").leftJustified(50));
        EXPECT_EQ(Acha(pagina, "C.N.P.J./C.P.F.: ")->texto, QString("C.N.P.J./C.P.F.: 11.222.333/0001-81").leftJustified(50));
        EXPECT_TRUE(Acha(pagina, QString("LOCALIDADE: 3 - CENTRO").leftJustified(80)));
        // Layout 39 prints the invoice twice, so every count is doubled.
        const int copias = caso.layout == 39 ? 2 : 1;
        EXPECT_EQ(Conta(pagina, QString(caso.descricao).leftJustified(caso.largura), 0.7), copias);
        EXPECT_EQ(Conta(pagina, "CX  ", caso.xUnidade), 2 * copias);
        EXPECT_EQ(Conta(pagina, QString("10,00").rightJustified(10), 5.8), 2 * copias);
        // The reference "R1" sits at x 5.2 in layout 41 and at x 4.6 in layout 39; layout 42 does
        // not print it.
        EXPECT_EQ(Conta(pagina, "R1  ", 5.2), caso.xReferencia == 5.2 ? copias : 0);
        EXPECT_EQ(Conta(pagina, "R1  ", 4.6), caso.xReferencia == 4.6 ? copias : 0);
        EXPECT_EQ(Conta(pagina, QString(caso.iguais, u'='), 0.3), copias);
        EXPECT_EQ(Conta(pagina, QString("QTDE DE ITENS: 0002").leftJustified(20), 0.3), copias);
        EXPECT_EQ(Conta(pagina, QString("VALOR TOTAL: 1.234,50").rightJustified(34), 5.7), copias);
        EXPECT_EQ(Conta(pagina, "observacao do pedido", 0.3), copias);
    }
}

} // namespace
