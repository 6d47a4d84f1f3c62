// Report files over the caller's datasets: named connections feeding the
// detail bands and the details of each row, the texts a row shows, and the
// files and data a report cannot run with.
#include "platform/report/RelatorioArquivo.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/report/Relatorio.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ArquivosRelatorio : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    QTemporaryDir pasta;
    TQuery regioes, clientes, empresa;

    ArquivosRelatorio()
    {
        db.DatabaseName = QStringLiteral("relarq");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        regioes.SetDatabase(&db);
        regioes.SQL.SetText("select * from (values (1, 'NORTE'), (2, 'SUL'), (3, 'LESTE')) r(regcod, regdes) "
                            "order by regcod");
        // The region's customers, reopened on every move of the regions as
        // a screen's linked grid is.
        clientes.SetDatabase(&db);
        clientes.SQL.SetText("select * from (values (1, 'ALFA', 1234.5, date '2024-03-05'), (1, 'BETA', 7, null),"
                             " (2, 'GAMA', 0.25, date '2024-12-31')) c(reg, descricao, limite, desde) "
                             "where reg = :0 order by descricao");
        regioes.AfterScroll = [this](TDataSet *) {
            clientes.Close();
            clientes.Params[0].SetAsInteger(regioes.FieldByName("regcod")->AsInteger());
            clientes.Open();
        };
        empresa.SetDatabase(&db);
        empresa.SQL.SetText("select 'MODELO LTDA' as nome");
    }

    QString arquivo(const QString &nome, const QByteArray &conteudo)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return caminho;
    }

    static QStringList textos(const std::vector<kv::PaginaRel> &paginas)
    {
        QStringList t;
        for (const kv::PaginaRel &p : paginas)
            t += p.Textos();
        return t;
    }
};

// Regions with their customers under each, a header over a single-row
// connection and the page count.
const QByteArray kRegioes = R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio titulo="Regiões">
  <banda tipo="cabecalho" altura="1" conexao="Empresa">
    <texto x="1" y="0" largura="8" campo="nome"/>
    <texto x="12" y="0" largura="6" valor="Página %PAGINA% de %PAGINAS%"/>
  </banda>
  <banda tipo="detalhe" altura="0.6" conexao="Regioes" novapagina="1">
    <texto x="1" y="0" largura="6" campo="regdes"/>
    <banda tipo="detalhe" altura="0.5" conexao="Clientes">
      <texto x="2" y="0" largura="4" campo="nome|descricao"/>
      <texto x="7" y="0" largura="3" campo="limite" formato="#,##0.00"/>
      <texto x="11" y="0" largura="3" campo="desde" formato="dd/MM/yyyy"/>
    </banda>
  </banda>
  <banda tipo="resumo" altura="0.6"><texto x="1" y="0" largura="6" parametro="Total"/></banda>
</relatorio>
)";

// Loads the region report, gives it all three connections and the Total parameter, and moves the
// regions to their second row before generating. It then checks each page's texts and that the
// caller's datasets are left where they were.
TEST_F(ArquivosRelatorio, DetailsFollowTheirMasterAndTheDatasetsGoBackToTheirRows)
{
    auto rel = kv::RelatorioArquivo::Carrega(arquivo("Regioes.RAV", kRegioes));
    // Conexoes lists each connection name once, in the order the file's bands use them: the
    // header's, then the outer detail's, then the nested detail's.
    EXPECT_EQ(rel->Conexoes(), (QStringList{"Empresa", "Regioes", "Clientes"}));
    // The names passed here differ in case from the file's ("Empresa", "Regioes"), so connections
    // are matched without regard to case.
    rel->DefineConexao("empresa", &empresa);
    rel->DefineConexao("REGIOES", &regioes);
    rel->DefineConexao("Clientes", &clientes);
    rel->DefineParametro("Total", "3 regiões");
    // The caller opens the datasets; the report reads them as they stand.
    empresa.Open();
    regioes.Open();
    // Putting the regions on SUL before generating lets the test check that Gera puts them back on
    // it.
    regioes.SetRecNo(2);
    const auto paginas = rel->Gera();

    // One page per region; a region without customers still prints.
    ASSERT_EQ(paginas.size(), 3u);
    // For NORTE, "nome|descricao" finds descricao, since the customers have no nome. The limit
    // 1234.5 is formatted with "#,##0.00" as "1.234,50", with a dot grouping thousands and a comma
    // before the decimals. BETA's null date gives an empty text.
    EXPECT_EQ(paginas[0].Textos(), (QStringList{"MODELO LTDA", "Página 1 de 3", "NORTE", "ALFA", "1.234,50",
                                                "05/03/2024", "BETA", "7,00", ""}));
    // With novapagina="1", each region starts a page. The page total in the header is 3, which is
    // only known once every page is laid out.
    EXPECT_EQ(paginas[1].Textos(), (QStringList{"MODELO LTDA", "Página 2 de 3", "SUL", "GAMA", "0,25", "31/12/2024"}));
    // LESTE has no customers, yet its own line still prints. The summary's parameter text closes
    // the last page.
    EXPECT_EQ(paginas[2].Textos(), (QStringList{"MODELO LTDA", "Página 3 de 3", "LESTE", "3 regiões"}));
    // The screen's grids are where they were, the detail on its master's row.
    EXPECT_EQ(regioes.RecNo(), 2);
    // The customers follow them back, to region 2's only customer, GAMA.
    EXPECT_EQ(clientes.FieldByName("descricao")->AsString(), "GAMA");
    // The regions' controls are enabled again once the report has run.
    EXPECT_FALSE(regioes.ControlsDisabled());
}

// A parameter's text is shortened to fit its box and ends in an ellipsis, while a fixed text from
// the file is printed whole.
TEST_F(ArquivosRelatorio, ADataTextLongerThanItsBoxIsCutToIt)
{
    auto rel = kv::RelatorioArquivo::Carrega(arquivo("Longo.RAV", R"(<relatorio titulo="T">
  <banda tipo="titulo" altura="1">
    <texto x="1" y="0" largura="2" parametro="Nome"/>
    <texto x="4" y="0" largura="2" valor="UM TEXTO FIXO MAIS LONGO QUE A CAIXA"/>
  </banda>
</relatorio>)"));
    rel->DefineParametro("Nome", "DISTRIBUIDORA DE ALIMENTOS MODELO LTDA");
    const auto paginas = rel->Gera();
    ASSERT_EQ(paginas.size(), 1u);
    // The two items are the parameter text and the fixed text, in the order the file lists them.
    ASSERT_EQ(paginas[0].itens.size(), 2u);
    const kv::ItemPagina &cortado = paginas[0].itens[0];
    EXPECT_TRUE(cortado.elemento.texto.startsWith("DISTRIB")) << cortado.elemento.texto.toStdString();
    EXPECT_TRUE(cortado.elemento.texto.endsWith(QChar(0x2026)));
    // The shortened text, measured with the element's own font, fits inside the item's area.
    EXPECT_LE(kv::LarguraTexto(cortado.elemento, cortado.elemento.texto), cortado.area.width());
    // The file's own texts are the designer's to size.
    EXPECT_EQ(paginas[0].itens[1].elemento.texto, "UM TEXTO FIXO MAIS LONGO QUE A CAIXA");
}

// Each of these files loads without error. The error is raised only by Gera, and its message names
// the file by its base name ("Caso.RAV") rather than by its full path.
TEST_F(ArquivosRelatorio, WhatAReportCannotRunWithIsSaidPlainly)
{
    // The regions are opened once and shared by every case that passes them.
    regioes.Open();
    const QByteArray semBanda = R"(<relatorio titulo="T"><banda tipo="resumo" altura="1">
        <texto x="1" y="0" largura="3" campo="regdes"/></banda></relatorio>)";
    // The report has a consulta attribute but no database is given to it.
    const QByteArray comConsulta = R"(<relatorio titulo="T" consulta="select 1 as um"/>)";
    const struct {
        const char *caso;
        QByteArray conteudo;
        bool passaRegioes;
        const char *mensagem;
    } casos[] = {
        {"connection not given", kRegioes, false, "O relatório Caso.RAV lê os dados \"Empresa\", que não lhe foram "
                                                  "passados."},
        {"field the data lack",
         R"(<relatorio titulo="T"><banda tipo="detalhe" conexao="Regioes">
              <texto x="1" y="0" largura="3" campo="nome|apelido"/></banda></relatorio>)",
         true, "Campo não encontrado no relatório Caso.RAV: nome|apelido"},
        {"field in a band without data", semBanda, true,
         "O relatório Caso.RAV mostra o campo regdes numa banda sem dados: ela não lê a consulta do relatório nem "
         "uma conexão."},
        {"statement without a database", comConsulta, true,
         "O relatório Caso.RAV tem consulta própria e nenhum banco de dados para ela."},
    };
    // Every case writes over the same Caso.RAV, because arquivo opens its file write-only and so
    // replaces the earlier contents.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        auto rel = kv::RelatorioArquivo::Carrega(arquivo("Caso.RAV", c.conteudo));
        if (c.passaRegioes)
            rel->DefineConexao("Regioes", &regioes);
        try {
            rel->Gera();
            // Reached only when Gera returns normally.
            ADD_FAILURE() << "ran";
        } catch (const Exception &e) {
            // The whole message must match. fromUtf8 is needed because the messages contain
            // accented letters.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
}

// Carrega itself refuses these files. Every message must contain the file's full path and the
// case's reason, so the checks use contains rather than equality.
TEST_F(ArquivosRelatorio, FilesThatAreNotOursAreRefusedNamingTheFile)
{
    // One mebibyte of blanks between the tags makes the file larger than 1024 * 1024 bytes.
    QByteArray grande = "<relatorio titulo=\"T\">";
    grande += QByteArray(1024 * 1024, ' ');
    grande += "</relatorio>";
    // Nine detail bands nested one inside the next.
    QByteArray fundo = "<relatorio titulo=\"T\">";
    for (int i = 0; i < 9; ++i)
        fundo += "<banda tipo=\"detalhe\">";
    for (int i = 0; i < 9; ++i)
        fundo += "</banda>";
    fundo += "</relatorio>";
    const struct {
        const char *caso;
        QByteArray conteudo;
        const char *motivo;
    } casos[] = {
        {"document type", R"(<!DOCTYPE relatorio [<!ENTITY x "y">]><relatorio titulo="&x;"/>)",
         "declarações de tipo de documento e entidades não são aceitas."},
        {"external entity", R"(<!DOCTYPE r SYSTEM "file:///etc/passwd"><relatorio/>)",
         "declarações de tipo de documento e entidades não são aceitas."},
        {"past the size limit", grande, "grande demais"},
        {"details too deep", fundo, "níveis de detalhe demais."},
        {"a band inside a header", R"(<relatorio><banda tipo="cabecalho"><banda tipo="detalhe"/></banda></relatorio>)",
         "só uma banda de detalhe contém outras, e só de detalhe."},
        {"a statement that writes", R"(<relatorio consulta="delete from par"/>)",
         "a consulta do relatório deve ser um select."},
        {"unknown element", R"(<relatorio><script/></relatorio>)", "elemento inesperado: script"},
        {"not XML", "<relatorio", "Premature end of document."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString caminho = arquivo("Hostil.RAV", c.conteudo);
        try {
            kv::RelatorioArquivo::Carrega(caminho);
            ADD_FAILURE() << "loaded";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(caminho)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.motivo))) << e.Message().toStdString();
        }
    }
    // A missing file gets its own message, compared in full: a fixed text followed by the full
    // path.
    try {
        kv::RelatorioArquivo::Carrega(pasta.filePath("NaoExiste.RAV"));
        ADD_FAILURE() << "loaded a file that is not there";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Arquivo de relatório não encontrado: " + pasta.filePath("NaoExiste.RAV"));
    }
}

} // namespace
