// Export of datasets: the text file against golden files byte for byte, the
// spreadsheet read back from its package, and the dialog's paths.
#include "core/ExportaDados.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TFormExportaArq.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include "ApoioTelas.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <minizip/unzip.h>

#include <map>

namespace exportacao_teste {

// Integer, text with accents, a ";" and a character outside Windows-1252,
// an amount, a date and a date-time; then a row of NULLs.
const char *const kFixture = R"(
    select 7 as codigo, cast('AÇÃO;XΩ' as varchar(30)) as nome, cast(1234.5 as numeric(15,2)) as preco,
           date '2026-12-25' as data, timestamp '2026-12-25 14:30:05' as momento
    union all
    select null, null, null, null, null
    order by 1 nulls last)";

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing: ") + caminho.toUtf8() + ")";
}

QByteArray golden(const char *nome)
{
    return leArquivo(kv::test::sourceDir() + QStringLiteral("/core/tests/fixtures/") + QLatin1String(nome));
}

class Exportacao : public ::testing::Test
{
protected:
    Exportacao()
    {
        q.SetDatabase(&db);
        q.SetCachedUpdates(true);
        q.SQL.SetText(QString::fromUtf8(kFixture));
        q.Open();
        const char *rotulos[] = {"Código", "Nome", "Preço", "Data", "Momento"};
        for (int i = 0; i < 5; ++i)
            q.Fields()[i]->SetDisplayLabel(QString::fromUtf8(rotulos[i]));
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~Exportacao() override
    {
        kv::AbreEnderecoHook = {};
    }
    QString arquivo(const QString &nome) const { return pasta.filePath(nome); }

    kv::test::BancoDeTela banco;
    kv::test::TestDatabase &tdb = banco.tdb;
    TDatabase &db = banco.db;
    TQuery q;
    QTemporaryDir pasta;
    QList<QUrl> abertos;
};

// The cells of the first sheet as "A1" -> text, and the sheet names, read
// from the package with minizip and parsed without any DTD or network access.
struct Planilha {
    QStringList folhas;
    std::map<QString, QString> celulas;
};

// A part of the package; null (with a failure) when the package or the part
// cannot be read.
xmlDocPtr parteDoPacote(const QString &arquivo, const QString &parte)
{
    unzFile pacote = unzOpen64(QFile::encodeName(arquivo).constData());
    if (!pacote) {
        ADD_FAILURE() << "not a zip package: " << arquivo.toStdString();
        return nullptr;
    }
    QByteArray xml;
    bool lido = false;
    if (unzLocateFile(pacote, parte.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(pacote) == UNZ_OK) {
        char bloco[8192];
        int n;
        while ((n = unzReadCurrentFile(pacote, bloco, sizeof bloco)) > 0)
            xml.append(bloco, n);
        // The part's checksum is checked on closing.
        lido = n == 0 && unzCloseCurrentFile(pacote) == UNZ_OK;
    }
    unzClose(pacote);
    if (!lido) {
        ADD_FAILURE() << "part " << parte.toStdString() << " missing or damaged in " << arquivo.toStdString();
        return nullptr;
    }
    return xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOBLANKS);
}

QString texto(xmlNodePtr no)
{
    xmlChar *c = xmlNodeGetContent(no);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(c));
    xmlFree(c);
    return s;
}

QString atributo(xmlNodePtr no, const char *nome)
{
    xmlChar *c = xmlGetProp(no, reinterpret_cast<const xmlChar *>(nome));
    const QString s = c ? QString::fromUtf8(reinterpret_cast<const char *>(c)) : QString();
    xmlFree(c);
    return s;
}

bool chamado(xmlNodePtr no, const char *nome)
{
    return no->type == XML_ELEMENT_NODE && xmlStrcmp(no->name, reinterpret_cast<const xmlChar *>(nome)) == 0;
}

// Every element of that name below the node, in document order.
void coleta(xmlNodePtr no, const char *nome, QList<xmlNodePtr> &saida)
{
    for (xmlNodePtr c = no->children; c; c = c->next) {
        if (chamado(c, nome))
            saida << c;
        coleta(c, nome, saida);
    }
}

Planilha lePlanilha(const QString &arquivo)
{
    Planilha p;
    xmlDocPtr livro = parteDoPacote(arquivo, QStringLiteral("xl/workbook.xml"));
    EXPECT_NE(livro, nullptr);
    if (!livro)
        return p;
    QList<xmlNodePtr> folhas;
    coleta(xmlDocGetRootElement(livro)->parent, "sheet", folhas);
    for (xmlNodePtr f : folhas)
        p.folhas << atributo(f, "name");
    xmlFreeDoc(livro);

    QStringList compartilhados;
    if (xmlDocPtr ss = parteDoPacote(arquivo, QStringLiteral("xl/sharedStrings.xml"))) {
        QList<xmlNodePtr> itens;
        coleta(xmlDocGetRootElement(ss)->parent, "si", itens);
        for (xmlNodePtr si : itens)
            compartilhados << texto(si);
        xmlFreeDoc(ss);
    }
    xmlDocPtr folha = parteDoPacote(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_NE(folha, nullptr);
    if (!folha)
        return p;
    QList<xmlNodePtr> celulas;
    coleta(xmlDocGetRootElement(folha)->parent, "c", celulas);
    for (xmlNodePtr c : celulas) {
        const QString tipo = atributo(c, "t");
        QString valor = texto(c);
        if (tipo == QLatin1String("s"))
            valor = compartilhados.value(valor.toInt());
        else
            EXPECT_EQ(tipo, "inlineStr") << "cell " << atributo(c, "r").toStdString() << " is not text";
        p.celulas[atributo(c, "r")] = valor;
    }
    xmlFreeDoc(folha);
    return p;
}

} // namespace exportacao_teste

using namespace exportacao_teste;

TEST_F(Exportacao, TextFileEqualsTheGoldenFileAndLeavesTheDatasetAfterItsLastRow)
{
    kv::ModalScript script;
    script.result(1);
    ExportaTexto(&q, arquivo("lista.txt"));
    EXPECT_EQ(leArquivo(arquivo("lista.txt")), golden("exporta_texto.txt"));
    EXPECT_TRUE(q.Eof());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_TRUE(script.last().text.endsWith("Exportação Concluída!\nArquivo gerado: " + arquivo("lista.txt")))
        << script.last().text.toStdString();
}

TEST_F(Exportacao, ARowBeingEditedIsPostedBeforeWriting)
{
    q.First();
    q.Edit();
    q.FieldByName("codigo")->SetAsInteger(8);
    kv::ModalScript script;
    script.result(1);
    ExportaTexto(&q, arquivo("lista.txt"));
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_TRUE(leArquivo(arquivo("lista.txt")).contains("\r\n8;A"));
}

TEST_F(Exportacao, EmptyDatasetIsRefusedWithoutTheDialog)
{
    q.Close();
    q.SQL.SetText(QString::fromUtf8(kFixture) + " limit 0");
    q.Open();
    kv::ModalScript script;
    script.result(1);
    ExportaDados(&q, arquivo("nada"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().dialogClass, "TFormMens");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_TRUE(script.last().text.endsWith("\nNão há o que ser Exportado!"));
    EXPECT_FALSE(QFile::exists(arquivo("nada.txt")));
}

TEST_F(Exportacao, DialogWritesTheChosenKindUnderTheBaseName)
{
    kv::ModalScript script;
    script.with<TFormExportaArq>([](TFormExportaArq &f) {
        EXPECT_EQ(f.Caption(), "Exportar para Arquivo");
        EXPECT_EQ(f.RadioGroup1->ItemIndex(), 0);
        f.RadioGroup1->SetItemIndex(1);
        f.bbSelAb->Click();
    });
    script.result(1);
    ExportaDados(&q, arquivo("Consulta 25-12-2026 143005"));
    EXPECT_EQ(leArquivo(arquivo("Consulta 25-12-2026 143005.txt")), golden("exporta_texto.txt"));
    EXPECT_EQ(script.remaining(), 0);

    // The first choice is the spreadsheet, opened for the user.
    script.with<TFormExportaArq>([](TFormExportaArq &f) { f.bbSelAb->Click(); });
    script.result(1);
    ExportaDados(&q, arquivo("Planilha"));
    EXPECT_TRUE(QFile::exists(arquivo("Planilha.xlsx")));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0], QUrl::fromLocalFile(arquivo("Planilha.xlsx")));

    // "Sair" exports nothing.
    script.with<TFormExportaArq>([](TFormExportaArq &f) { f.BitBtn1->Click(); });
    ExportaDados(&q, arquivo("Sair"));
    EXPECT_FALSE(QFile::exists(arquivo("Sair.txt")));
    EXPECT_FALSE(QFile::exists(arquivo("Sair.xlsx")));
}

TEST_F(Exportacao, SpreadsheetHoldsOneSheetWithTheLabelsAndTheTexts)
{
    kv::ModalScript script;
    script.result(1);
    ExportaExcel(&q, arquivo("lista.xlsx"));
    EXPECT_TRUE(q.Eof());
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), arquivo("lista.xlsx"));
    EXPECT_TRUE(script.last().text.endsWith("Exportação Concluída!\nArquivo gerado: " + arquivo("lista.xlsx")));

    const Planilha p = lePlanilha(arquivo("lista.xlsx"));
    EXPECT_EQ(p.folhas, QStringList{"Teste"});
    const std::map<QString, QString> esperadas = {
        {"A1", "Código"}, {"B1", "Nome"}, {"C1", "Preço"}, {"D1", "Data"}, {"E1", "Momento"},
        {"A2", "7"}, {"B2", "AÇÃO;XΩ"}, {"C2", "1234,50"}, {"D2", "12/25/2026"}, {"E2", "12/25/2026 14:30:05"},
        {"A3", "0"}, {"C3", "0.00"}, {"D3", "01/01/1500"}, {"E3", "01/01/1500 00:00"},
    };
    EXPECT_EQ(p.celulas, esperadas);
}

TEST_F(Exportacao, MasterDetailWritesEachMasterRowWithItsDetailRows)
{
    TQuery mestre, detalhe;
    mestre.SetDatabase(&db);
    detalhe.SetDatabase(&db);
    mestre.SQL.SetText("select * from (values (1, cast('A' as varchar(5))), (2, 'B')) m(cod, nome) order by cod");
    detalhe.SQL.SetText("select * from (values (1, cast('X' as varchar(5)), cast(1.5 as numeric(10,3))), "
                        "(1, 'Y', 2), (2, 'Z', 3)) d(cod, item, qtd) where cod = :0 order by item");
    mestre.AfterScroll = [&](TDataSet *) {
        detalhe.Close();
        detalhe.Params[0].SetAsInteger(mestre.FieldByName("cod")->AsInteger());
        detalhe.Open();
    };
    mestre.Open();
    mestre.AfterScroll(&mestre);
    kv::ModalScript script;
    ExportaMestreDetalhe(&mestre, {&detalhe}, arquivo("md.txt"));
    EXPECT_EQ(leArquivo(arquivo("md.txt")), golden("exporta_mestre_detalhe.txt"));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(mestre.Eof());
}

TEST_F(Exportacao, UnwritableFileIsReportedByName)
{
    const QString caminho = arquivo("sem/pasta/lista.txt");
    try {
        ExportaTexto(&q, caminho);
        ADD_FAILURE() << "expected a file error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(caminho)) << e.Message().toStdString();
    }
}
