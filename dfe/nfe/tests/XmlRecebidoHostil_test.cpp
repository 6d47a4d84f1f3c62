// Received XML as an attacker would write it, through every entry that
// reads it: the XML model's byte entry, the NF-e reader (a supplier's
// invoice), a service reply (the status of the tax server) and a document
// unpacked from the distribution reply. Each input is refused with its
// message, nothing crashes, no file is opened for an entity, and the whole
// table stays within a small bound of memory.
//
// For an AddressSanitizer/UBSan run, build this test in a build folder of
// its own (one line):
//   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
//   cmake --build build-asan --target dfe_nfe_XmlRecebidoHostil
//   KV_SOURCE_DIR=$PWD build-asan/dfe/nfe/dfe_nfe_XmlRecebidoHostil
// (the memory bound is only checked without the sanitizer's own overhead:
// KV_SEM_LIMITE_MEMORIA=1 skips it).

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/core/tests/ApoioDFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every file or address libxml2 is asked to open while the table runs.
std::vector<std::string> abertos;

int hsRegistrarAbertura(const char *nome)
{
    abertos.emplace_back(nome ? nome : "");
    return 0; // not ours: the library goes on to its own handlers
}

const QByteArray declaracaoTipo = "Documento XML com declaração de tipo (DOCTYPE) não é aceito";

QByteArray nfeBase()
{
    QFile f(nfeteste::caminhoGolden(QStringLiteral("venda-simples.xml")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray statusBase =
    "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
    "<verAplic>SP_NFE_PL_009_V4</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
    "<cUF>35</cUF><dhRecbto>2024-03-10T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";

const QByteArray resumoBase =
    "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
    "<chNFe>35240311222333000181550010000000011000000010</chNFe><CNPJ>11222333000181</CNPJ>"
    "<xNome>FORNECEDOR</xNome><IE>110042490114</IE><dhEmi>2024-03-10T08:00:00-03:00</dhEmi><tpNF>1</tpNF>"
    "<vNF>10.00</vNF><digVal>dv=</digVal><dhRecbto>2024-03-10T08:01:00-03:00</dhRecbto>"
    "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";

// The base with a document type declaration in front and `conteudo` put
// into its first name or reason text.
struct Hostil
{
    QByteArray declaracao;
    QByteArray conteudo;
    bool truncar = false;

    QByteArray aplicar(const QByteArray &base) const
    {
        QByteArray t = base;
        if (truncar)
            return t.left(t.size() / 2);
        const qsizetype marca =
            t.contains("</xNome>") ? t.indexOf("</xNome>") : t.indexOf("</xMotivo>");
        t.insert(marca, conteudo);
        return declaracao + t;
    }
};

struct Caso
{
    const char *nome;
    std::function<Hostil()> montar;
    // Start of the message; empty: the library's own message.
    QByteArray mensagem;
    // Invalid bytes can only reach the entries that take bytes: the readers
    // get text already decoded.
    bool somenteBytes = false;
};

const Caso casos[] = {
    {"entidade repetida",
     [] { return Hostil{"<!DOCTYPE a [<!ENTITY e \"A\">]>", "&e;&e;"}; }, declaracaoTipo},
    {"expansao de entidades",
     [] {
         return Hostil{"<!DOCTYPE a [<!ENTITY e \"" + QByteArray(50000, 'A') + "\">]>",
                       QByteArray("&e;").repeated(5000)};
     },
     declaracaoTipo},
    {"entidade externa",
     [] { return Hostil{"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>", "&e;"}; }, declaracaoTipo},
    {"subconjunto externo", [] { return Hostil{"<!DOCTYPE a SYSTEM \"file:///etc/passwd\">", ""}; },
     declaracaoTipo},
    {"aninhamento profundo",
     [] { return Hostil{"", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)}; },
     "Documento XML com mais de 256 níveis de elementos não é aceito."},
    {"texto enorme", [] { return Hostil{"", QByteArray(kv::xml::TamanhoMaximoPadrao, 'x')}; },
     "Documento XML maior que o limite de 20971520 bytes não é aceito."},
    {"texto truncado", [] { return Hostil{"", "", true}; }, ""},
    {"UTF-8 invalido", [] { return Hostil{"", "\xC3\x28\xFF"}; }, "", true},
};

class DFeNFe : public TRURoDFe
{
public:
    using TRURoDFe::TRURoDFe;
    QString GetNomeModeloDFe() override { return QStringLiteral("NFe"); }
};

QString respostaDistribuicao(const QList<QByteArray> &compactados)
{
    QString xml = QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                 "<tpAmb>1</tpAmb><cStat>138</cStat><ultNSU>000000000000002</ultNSU>"
                                 "<maxNSU>000000000000002</maxNSU><loteDistDFeInt>");
    int nsu = 1;
    for (const QByteArray &zip : compactados)
        xml += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">%2</docZip>")
                   .arg(nsu++, 15, 10, QLatin1Char('0'))
                   .arg(kv::base64Codificar(zip));
    return xml + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

void conferirMensagem(const QString &mensagem, const Caso &c)
{
    EXPECT_FALSE(mensagem.isEmpty());
    if (!c.mensagem.isEmpty()) {
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.mensagem))) << mensagem.toStdString();
    }
}

class XmlRecebidoHostil : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nfeteste::fixarFusoHorario();
        m_dfe.Configuracoes()->Arquivos()->SetPathSalvar(m_pasta.filePath(QStringLiteral("Docs")));
        abertos.clear();
        xmlRegisterInputCallbacks(hsRegistrarAbertura, nullptr, nullptr, nullptr);
    }
    void TearDown() override { xmlPopInputCallbacks(); }

    QTemporaryDir m_pasta;
    DFeNFe m_dfe;
};

TEST_F(XmlRecebidoHostil, EveryEntryRefusesWithItsMessageWithinBoundedMemory)
{
    const QByteArray nfe = nfeBase();
    ASSERT_FALSE(nfe.isEmpty());
    // The bases read as they are, so a refusal below is the input's doing.
    {
        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = QString::fromUtf8(nfe);
        ASSERT_TRUE(leitor.LerXml());
        TRetConsStatServ status{QString()};
        status.XmlResposta = QString::fromUtf8(statusBase);
        ASSERT_TRUE(status.LerXml());
        ASSERT_EQ(status.cStat, 107);
    }

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const Hostil h = c.montar();

        // The model's own entry, on each kind of document.
        for (const QByteArray &base : {nfe, statusBase, resumoBase}) {
            TRURoXmlDocument documento;
            conferirMensagem(kv::test::mensagemDe([&] { documento.LoadFromXml(h.aplicar(base)); }), c);
            EXPECT_EQ(documento.Root(), nullptr);
        }

        if (!c.somenteBytes) {
            TNFe n;
            TNFeXmlReader leitor(&n);
            leitor.Arquivo = QString::fromUtf8(h.aplicar(nfe));
            conferirMensagem(kv::test::mensagemDe([&] { leitor.LerXml(); }), c);
            EXPECT_TRUE(n.emit_.xNome.isEmpty());

            TRetConsStatServ status{QString()};
            status.XmlResposta = QString::fromUtf8(h.aplicar(statusBase));
            EXPECT_FALSE(status.LerXml());
            EXPECT_EQ(status.cStat, 0);
        }

        // A distributed document: refused, and never handed on as read.
        TRetDistDFeInt distribuicao(&m_dfe, QStringLiteral("NFe"));
        distribuicao.XmlResposta = respostaDistribuicao({kv::test::compactar(h.aplicar(resumoBase), true)});
        const bool lida = distribuicao.LerXml();
        ASSERT_EQ(distribuicao.docZip.Count(), 1);
        const TdocZipCollectionItem *item = distribuicao.docZip.GetItem(0);
        EXPECT_TRUE(item->XML.isEmpty());
        // Over the unpacking limit the document alone is set aside.
        EXPECT_TRUE(!lida || !item->MsgErro.isEmpty());
    }
    EXPECT_EQ(abertos, std::vector<std::string>()) << "um arquivo foi aberto por uma entidade";
    // The probe itself sees an entity that a parser does load.
    const QByteArray carregada = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///nao/existe/kv-sonda\">]><a>&e;</a>";
    xmlFreeDoc(xmlReadMemory(carregada.constData(), static_cast<int>(carregada.size()), nullptr, nullptr,
                             XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    EXPECT_FALSE(abertos.empty());

    // Nothing of the table was held at full size: a model that expanded the
    // entities or wrapped a huge text would pass this bound many times over.
    if (!qEnvironmentVariableIsSet("KV_SEM_LIMITE_MEMORIA")) {
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        EXPECT_LT(uso.ru_maxrss, 200L * 1024) << "pico de memória em KB";
    }
}

TEST_F(XmlRecebidoHostil, ZipBombIsSetAsideAndTheRestOfTheReplyIsRead)
{
    // 256 MB of blanks packed into a few hundred kilobytes.
    const QByteArray zip = kv::test::compactar(QByteArray(1 << 20, ' '), true, 256);
    ASSERT_LT(zip.size(), 1 << 20);

    TRetDistDFeInt distribuicao(&m_dfe, QStringLiteral("NFe"));
    distribuicao.XmlResposta = respostaDistribuicao({zip, kv::test::compactar(resumoBase, false)});
    ASSERT_TRUE(distribuicao.LerXml());
    ASSERT_EQ(distribuicao.docZip.Count(), 2);

    const TdocZipCollectionItem *bombaLida = distribuicao.docZip.GetItem(0);
    EXPECT_EQ(bombaLida->MsgErro, QStringLiteral("Documento NSU 000000000000001 recusado: descompactado passa do "
                                                 "limite de 20971520 bytes."));
    EXPECT_TRUE(bombaLida->XML.isEmpty());
    EXPECT_TRUE(bombaLida->NomeArq.isEmpty());

    const TdocZipCollectionItem *seguinte = distribuicao.docZip.GetItem(1);
    EXPECT_TRUE(seguinte->MsgErro.isEmpty());
    EXPECT_EQ(seguinte->resDFe.chDFe, QStringLiteral("35240311222333000181550010000000011000000010"));
    EXPECT_TRUE(seguinte->NomeArq.endsWith(QStringLiteral("-resNFe.xml")));

    // The limit is a setting.
    TRetDistDFeInt pequeno(&m_dfe, QStringLiteral("NFe"));
    pequeno.TamanhoMaximoDocumento = 100;
    pequeno.XmlResposta = respostaDistribuicao({kv::test::compactar(resumoBase, true)});
    EXPECT_TRUE(pequeno.LerXml());
    EXPECT_EQ(pequeno.docZip.GetItem(0)->MsgErro,
              QStringLiteral("Documento NSU 000000000000001 recusado: descompactado passa do limite de 100 bytes."));
}

TEST_F(XmlRecebidoHostil, ReaderTakesAtMostTheLayoutsItemsAndOneInfNFe)
{
    const QString nfe = QString::fromUtf8(nfeBase());
    const qsizetype inicio = nfe.indexOf(QStringLiteral("<det "));
    const qsizetype fim = nfe.lastIndexOf(QStringLiteral("</det>")) + 6;
    ASSERT_GT(inicio, 0);
    const QString itens = nfe.mid(inicio, fim - inicio);
    ASSERT_EQ(itens.count(QStringLiteral("<det ")), 1);
    const auto comItens = [&](int n) { return QString(nfe).replace(itens, itens.repeated(n)); };

    TNFe n;
    TNFeXmlReader leitor(&n);
    leitor.Arquivo = comItens(990);
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(n.det.Count(), 990);

    TNFe outra;
    TNFeXmlReader recusa(&outra);
    recusa.Arquivo = comItens(991);
    EXPECT_EQ(kv::test::mensagemDe([&] { recusa.LerXml(); }),
              QStringLiteral("det: Número de ocorrências maior que o máximo permitido - Máximo 990"));
    EXPECT_EQ(outra.det.Count(), 0);

    recusa.Arquivo = QString(nfe).replace(QStringLiteral("</infNFe>"),
                                          QStringLiteral("</infNFe><infNFe Id=\"NFe1\" versao=\"4.00\"></infNFe>"));
    EXPECT_EQ(kv::test::mensagemDe([&] { recusa.LerXml(); }),
              QStringLiteral("Arquivo xml incorreto: mais de um elemento infNFe."));
}

} // namespace
