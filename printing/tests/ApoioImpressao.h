#pragma once
// What the printing tests share: a connected database with the session of
// the program (company 1, login "ana"), a desktop folder of their own, the
// printer choice answered by the test and the files opened recorded; and the
// rows of a small distributor: operations, customers, a loading.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "printing/RegistroImpressao.h"
#include "tests/support/RelogioServidor.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <initializer_list>

namespace kv::test {

inline QByteArray LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

inline QString Fixture(const QString &nome)
{
    return sourceDir() + QStringLiteral("/printing/tests/fixtures/") + nome;
}

// Compares with the golden file; KV_GRAVA_GOLDEN=1 writes it instead (for
// review before it is committed).
inline void ComparaGolden(const QByteArray &obtido, const QString &nome)
{
    if (qEnvironmentVariableIntValue("KV_GRAVA_GOLDEN") == 1) {
        QFile f(Fixture(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
        f.write(obtido);
        return;
    }
    const QByteArray esperado = LeArquivo(Fixture(nome));
    EXPECT_EQ(obtido, esperado) << "golden " << nome.toStdString();
}

// The pages of a text print to a port: `inicio` (the set-up codes) taken
// from the front, then the text between form feeds, each page without the
// line end a form feed may carry, without `avanco` (a paper advance that
// opens every page) and split into lines.
inline QList<QList<QByteArray>> PaginasTexto(QByteArray saida, const QByteArray &inicio,
                                             const QByteArray &avanco = {})
{
    EXPECT_TRUE(saida.startsWith(inicio));
    saida.remove(0, inicio.size());
    QList<QList<QByteArray>> resultado;
    // A form feed, unless it is the count byte of a paper advance (ESC J n).
    QList<QByteArray> partes{QByteArray()};
    for (qsizetype i = 0; i < saida.size(); ++i) {
        if (saida[i] == '\x0c' && !(i >= 2 && saida[i - 2] == '\x1b' && saida[i - 1] == 'J'))
            partes << QByteArray();
        else
            partes.last() += saida[i];
    }
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        QByteArray p = partes[i];
        if (p.startsWith("\r\n"))
            p.remove(0, 2);
        if (!avanco.isEmpty()) {
            EXPECT_TRUE(p.startsWith(avanco)) << "page " << i + 1 << " without its paper advance";
            p.remove(0, avanco.size());
        }
        if (p.endsWith("\r\n"))
            p.chop(2);
        QList<QByteArray> linhas;
        for (const QByteArray &l : p.split('\n'))
            linhas << (l.endsWith('\r') ? l.left(l.size() - 1) : l);
        resultado << linhas;
    }
    EXPECT_TRUE(partes.last().isEmpty() || partes.last() == "\r\n") << "bytes after the last form feed";
    return resultado;
}

// The text of `linha` (1-based) from column `coluna` (1-based), as long as
// the expected text.
inline QByteArray TextoEm(const QList<QByteArray> &pagina, int linha, int coluna, qsizetype tamanho)
{
    return pagina.value(linha - 1).mid(coluna - 1, tamanho);
}

// The text as the printer receives it (Windows-1252).
inline QByteArray Cp1252(const char *texto)
{
    return QString::fromUtf8(texto).toLatin1();
}

// The statements the connection sends while `passo` runs (libpq's trace
// of what the program sends: one Parse per statement with parameters, one
// Query per plain one); with `trecho`, only those that contain it.
inline int ContaComandos(TDatabase &db, const std::function<void()> &passo, const QByteArray &trecho = {})
{
    QTemporaryFile arquivo;
    EXPECT_TRUE(arquivo.open());
    FILE *rastro = std::fopen(arquivo.fileName().toLocal8Bit().constData(), "w");
    PQtrace(db.Handle(), rastro);
    PQsetTraceFlags(db.Handle(), PQTRACE_SUPPRESS_TIMESTAMPS);
    passo();
    PQuntrace(db.Handle());
    std::fclose(rastro);
    int comandos = 0;
    for (const QByteArray &linha : LeArquivo(arquivo.fileName()).split('\n')) {
        const QList<QByteArray> campos = linha.split('\t');
        if (campos.value(0) == "F" && (campos.value(2) == "Parse" || campos.value(2) == "Query")
            && linha.contains(trecho))
            ++comandos;
    }
    return comandos;
}

// The statements of a print job do not grow with an invoice's lines. With
// invoices 2001 to 2006 of two customers in turn, 2003 and 2004 long and the
// others short, `imprime` (of a condition on the invoices): two long
// invoices cost what two short ones cost, each invoice more the same, and
// the partner's statement (`parceiro`, a piece of its text) runs once for
// consecutive invoices of one partner: 2001 and 2003 share it, 2001 and 2002
// do not.
inline void ComandosConstantesPorNota(TDatabase &db, const std::function<void(const QString &)> &imprime,
                                      const QByteArray &parceiro)
{
    const auto conta = [&](const char *condicao, const QByteArray &trecho = {}) {
        return ContaComandos(db, [&] { imprime(QString::fromLatin1(condicao)); }, trecho);
    };
    const int duasCurtas = conta("nfnum in (2001, 2002)");
    const int duasLongas = conta("nfnum in (2003, 2004)");
    const int quatro = conta("nfnum between 2001 and 2004");
    const int seis = conta("nfnum between 2001 and 2006");
    EXPECT_GT(duasCurtas, 0);
    EXPECT_EQ(duasLongas, duasCurtas);
    EXPECT_EQ(seis - quatro, quatro - duasCurtas);
    EXPECT_EQ(conta("nfnum in (2001, 2003)", parceiro), 1);
    EXPECT_EQ(conta("nfnum in (2001, 2002)", parceiro), 2);
}

// The program's start of the printing services for the test's lifetime,
// the printer choice staying the test's own; on leaving, every hook the
// start filled is emptied and its registries cleared.
struct ImpressaoRegistrada {
    ImpressaoRegistrada()
    {
        const auto escolhaDoTeste = MostraEscolhaImpressora;
        RegistraImpressao();
        MostraEscolhaImpressora = escolhaDoTeste;
    }
    ~ImpressaoRegistrada()
    {
        MostraGerenciadorImpressao = {};
        ImprimeNotaFiscalHook = {};
        ImprimeNotaFiscalBalcaoHook = {};
        ImprimeRascunhoHook = {};
        MostraListagem = {};
        EscolheTipoImpressoraHook = {};
        ExecutaRaveHook = {};
        ImprimeDuplicatasMarcadasHook = {};
        ImprimeNotasPromissoriasMarcadasHook = {};
        ImprimeMapaSeparacaoHook = {};
        MapeiaCarregamentoHook = {};
        ImprimeBoletosCarregamentoHook = {};
        ImprimeBoletosBancoMarcadosHook = {};
        ImprimeRomaneioLayout1Hook = {};
        ImprimeRomaneioLayout2Hook = {};
        LimpaRegistrosImpressao();
    }
    ImpressaoRegistrada(const ImpressaoRegistrada &) = delete;
    ImpressaoRegistrada &operator=(const ImpressaoRegistrada &) = delete;
};

// The message naming the file a picking map was written to, answered "&OK"
// (any other dialog fails the test).
inline ModalAnswer AvisoMapaEmArquivo()
{
    return ModalAnswer::call([](QDialog &d) {
        const ShownDialog &visto = ModalScript::current()->last();
        EXPECT_TRUE(visto.text.contains(QStringLiteral("Mapa de separação gravado no arquivo \""))) << visto.text.toStdString();
        ModalAnswer::press(QStringLiteral("&OK")).apply(d);
    });
}

// The answers to as many of those messages as `vezes`, for a whole test.
struct AvisosMapaEmArquivo : ModalScript {
    explicit AvisosMapaEmArquivo(int vezes = 40)
    {
        for (int i = 0; i < vezes; ++i)
            answer(AvisoMapaEmArquivo());
    }
};

struct BaseImpressao : BancoDeTela {
    QTemporaryDir config;
    QTemporaryDir desktop;
    QTemporaryDir registro;
    QByteArray configAntes;
    QList<QUrl> abertos;
    QStringList escolhas;         // messages the printer choice was shown
    QStringList respostas;        // ports it answers, in order ("" cancels)

    // `fixture`: the test's own rows, loaded after the shop's below as one
    // fixture (see TestDatabase(const QString &)).
    explicit BaseImpressao(const QString &fixture = {})
        : BancoDeTela(QStringLiteral(R"(
insert into par (parcod, pardes, parfan) values (1, 'DISTRIBUIDORA MODELO LTDA', 'MODELO'), (9, 'ANA OPERADORA', 'ANA');
insert into emp (empparcod) values (1);
insert into conf (confempparcod) values (1) on conflict do nothing;
update conf set conf_imprromcontato = 'S', conf_usa_abastecimento = 'N', conflayrascunho = 1 where confempparcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (510, 'VENDA DE MERCADORIA', 'S', 'VE', 'NFE', 1, 'C'),
  (520, 'VENDA GERENCIAL', 'S', 'VE', 'NFE', 1, 'G'),
  (530, 'BONIFICACAO', 'S', 'VE', 'NFE', 1, 'GC'),
  (540, 'REMESSA', 'S', 'VE', 'NFE', 1, 'C'),
  (610, 'COMPRA', 'E', 'CO', 'NFE', 1, 'C');
insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO BANCARIO', 'BOL'), (2, 'DINHEIRO', 'DIN');
insert into plpg (plpgcod, plpgdes) values (1, '30/60 DIAS');
insert into mun (muncod, mundes, munufsigla) values (4106902, 'CURITIBA', 'PR');
insert into rota (rotacod, rotades) values (1, 'ROTA NORTE'), (2, 'ROTA SUL');
insert into loc (loccod, locdes, locrotacod, locmuncod) values (10, 'CENTRO', 1, 4106902), (20, 'BATEL', 2, 4106902);
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg) values
  (100, 'MERCADO ALFA LTDA', 'ALFA', '12345678000195', '9012345678'),
  (101, 'MERCEARIA BETA', 'BETA', '11144477735', 'ISENTO'),
  (50, 'JOAO VENDEDOR', 'JOAO', '', ''),
  (60, 'PEDRO MOTORISTA', 'PEDRO', '', '');
insert into cli (cliparcod, cliloccod, climuncodent, cliruaent, clibaient, clinroent, clicepent, clifoneent,
                 clicontato, clicontent, clicontcob) values
  (100, 10, 4106902, 'RUA DAS FLORES', 'CENTRO', '120', '80010-000', '4133330000', 'MARIA', 'JOSE', 'CARLA'),
  (101, 20, 4106902, 'AV. BATEL', 'BATEL', '45', '80420-000', '4133331111', 'PAULO', '', 'PAULO');
)") + fixture)
    {
        configAntes = qgetenv("XDG_CONFIG_HOME");
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        kv::definirPastaRegistro(registro.path());
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
        kv::MostraEscolhaImpressora = [this](const QString &mensagem) {
            escolhas << mensagem;
            kv::EscolhaImpressora e;
            const QString porta = respostas.isEmpty() ? QString() : respostas.takeFirst();
            e.escolhida = !porta.isEmpty();
            e.porta = porta;
            return e;
        };
        CodigoEmpresa = 1;
        CodigoUsuario = 9;
    }
    ~BaseImpressao()
    {
        kv::MostraEscolhaImpressora = {};
        kv::AbreEnderecoHook = {};
        kv::definirPastaRegistro(QString());
        if (configAntes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // The server clock of this session stops at the moment given: prints
    // carry the server's date and time.
    void FixaRelogio(const QString &momento) { kv::test::FixaRelogio(tdb, momento); }

    QString NaMesa(const QString &nome) const { return QDir(desktop.path()).filePath(nome); }
    // A port name that reaches a file, through the workstation's port map.
    QString PortaArquivo(const QString &porta, const QString &arquivo)
    {
        TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"),
                                       TRegistroWindows().LerTexto(QStringLiteral("PortasImpressora"))
                                           + porta + QStringLiteral("=arquivo:") + arquivo + u'\n');
        return porta;
    }
};

// What the tests of the invoice prints add: a port that reaches a file, and
// the invoices' status and history as they read them.
struct BaseNotasImpressao : BaseImpressao {
    using BaseImpressao::BaseImpressao;

    // A port that the workstation maps to a file; what it received.
    QString porta() { return PortaArquivo(QStringLiteral("LPT1"), NaMesa(QStringLiteral("lpt1.prn"))); }
    QByteArray recebido() const { return kv::test::LeArquivo(NaMesa(QStringLiteral("lpt1.prn"))); }

    QString statusDe(int nfnum) const
    {
        return noBanco(QStringLiteral("select nfsta from nf where nfnum = %1").arg(nfnum));
    }
    // The invoice's history, oldest first: status, open or closed, user, note.
    QString historico(int nfnum) const
    {
        return noBanco(QStringLiteral("select string_agg(concat_ws(' ', nfsnfsta, case when nfsdhf is null then "
                                      "'aberto' else 'fechado' end, nfsparcod, nullif(nfsobs, '')), ' | ' order by "
                                      "nfsdhi, nfsnfsta desc) from nfs where nfsnfnum = %1")
                           .arg(nfnum));
    }
};

// Invoice 5001 of the paged forms' fixtures, to customer 101 on operation
// 510, with the largest figures a form must take whole: 150.000 of the
// rice (product 10) at 1,00, one of the sugar (14) at 1.000.000,00 with an
// IPI of 1.234,56, 7,25 of the oil (13) at 40,00; loading 987654 (driver
// 60), order 1234567; totals of millions.
inline const char *const kNotaFigurasGrandes = R"(
insert into car (carcod, carempparcod, carparcod, cartf) values (987654, 1, 60, 'C');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvpedcli) values (1234567, 1, 101, 50, 'PC-99999');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfpvcarcod, nftf,
                nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvc, nfpesol, nfpesob,
                nfobs) values
  (951, 1, 101, 5001, '1', 510, 'FT', '2026-03-10', '2026-03-10', 987654, 'C', 1150290, 207052.2, 0, 0, 1150290,
   12345.67, 0, 0, 1234.56, 1163870.23, 7500123.45, 7654321.98, '');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod)
  values (1, 101, 5001, '1', 'FT', '2026-03-10 08:00', 9);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfivv, nfippcod,
                 nfigtcfopcod, nfigtcst, nfialiqicms, nfivipi, nfigtmens) values
  (951, 10, 10, 'FD', 150000, 150000, 1, 1, 1234567, 5102, '000', 18, 0, ''),
  (951, 14, 14, 'FD', 1, 1000000, 1000000, 1000000, 1234567, 5102, '000', 18, 1234.56, ''),
  (951, 13, 13, 'CX', 7.25, 290, 40, 40, 1234567, 5102, '000', 18, 0, '');
)";

// What a form printed of invoice 5001: each figure whole on its item's line
// (or the line after it, where a figure goes on), no overflow mark, the
// loading and the order with every digit when the form prints them.
inline void ConfereFigurasGrandes(const QByteArray &saida, const char *quantidade, const char *fracao,
                                  bool carregamento, bool pedido)
{
    const QList<QByteArray> linhas = saida.split('\n');
    const auto item = [&](const char *produto) {
        for (qsizetype i = 0; i < linhas.size(); ++i)
            if (linhas[i].contains(produto))
                return linhas[i] + linhas.value(i + 1);
        return QByteArray();
    };
    const QByteArray arroz = item("ARROZ");
    EXPECT_TRUE(arroz.contains(quantidade)) << arroz.constData();
    EXPECT_TRUE(arroz.contains("150.000,00")) << arroz.constData();
    const QByteArray acucar = item("ACUCAR");
    EXPECT_EQ(acucar.count("1.000.000,00"), 2) << acucar.constData();
    const QByteArray oleo = item("OLEO");
    EXPECT_TRUE(oleo.contains(fracao)) << oleo.constData();
    EXPECT_TRUE(oleo.contains("40,00")) << oleo.constData();
    EXPECT_TRUE(oleo.contains("290,00")) << oleo.constData();
    EXPECT_TRUE(saida.contains("1.163.870,23"));
    EXPECT_FALSE(saida.contains("##"));
    EXPECT_EQ(saida.contains("987654"), carregamento);
    EXPECT_EQ(saida.count("98765"), saida.count("987654"));
    EXPECT_EQ(saida.contains("1234567"), pedido);
    EXPECT_EQ(saida.count("123456"), saida.count("1234567"));
}

// One row of the largest-figures table of a group of layouts.
struct FigurasGrandes {
    int layout;
    const char *quantidade;  // 150.000 in the layout's quantity mask
    const char *fracao;      // 7,25 likewise
    bool carregamento;       // the layout prints the loading
    bool pedido;             // and the order
};

// Each layout of `casos` on invoice 5001, printed by `imprime` (which
// returns what the port received), against ConfereFigurasGrandes.
inline void ConfereFigurasGrandes(std::initializer_list<FigurasGrandes> casos,
                                  const std::function<QByteArray(int)> &imprime)
{
    for (const FigurasGrandes &c : casos) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        ConfereFigurasGrandes(imprime(c.layout), c.quantidade, c.fracao, c.carregamento, c.pedido);
    }
}

} // namespace kv::test
