// Every text layout and map the program prints, fed documents long enough
// for three pages, with and without what adds lines (notes, contacts,
// addresses, lots, instalments, tax messages): no page between two form
// feeds is longer than the form the print sets its printer to, nor than the
// page its layout counts, so the lines counted are the lines written.
#include "core/SaidaImpressao.h"
#include "core/TImpressaoMatricial.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "printing/BoletosTexto.h"
#include "printing/CondicaoImpressao.h"
#include "printing/EventosCar.h"
#include "printing/EventosDuplicata.h"
#include "printing/EventosImpressaoPedido.h"
#include "printing/EventosMapeamento.h"
#include "printing/EventosRascunho.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/MapaSeparacaoTexto.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Loading 1800 of company 1 (driver 60, vehicle 3) carries 60 orders
// 9301..9360 of customers 100 and 101, three items each, at 60 addresses, and
// 150 invoices 7301..7450 of three items and one instalment each; order 9400
// has 120 items at 60 addresses; invoice 7001 has 120 items, each with a
// tax message, the first with three lots, a long observation and twelve
// instalments; products 500..619 are complete in every register the prints
// read.
const char *const kLongos = R"(
update par set parmuncod = 4106902, parrua = 'RUA XV DE NOVEMBRO', parbai = 'CENTRO', parcnpjcpf = '11222333000181',
               parierg = '1020304050', parfone = '4130001000' where parcod = 1;
update conf set confmensnf = 'DOCUMENTO EMITIDO POR EMPRESA OPTANTE PELO REGIME NORMAL. TROCAS SOMENTE COM A '
  'APRESENTACAO DESTA NOTA FISCAL.', confquebraend = 'S', confimpsummapsep = 'S', confimpobsmapsep = 'S',
  conf_ordem_map = 0 where confempparcod = 1;
update cli set cliruacob = 'RUA DA COBRANCA 10', clibaicob = 'AHU', clicepcob = '80540-000', climuncodcob = 4106902,
               clicontricms = 'S';
update loc set locseq = 7;
insert into vei (veicod, veides, veiplaca, veiufplaca) values (3, 'CAMINHAO BAU', 'ABC1D23', 'PR');
insert into car (carcod, carempparcod, carparcod, carveicod, carcadhorario, carsta, cartf) values
  (1800, 1, 60, 3, '2026-03-10 07:00:00', 'FT', 'C');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs) values
  (1800, 1, 'MT', '2026-03-10 07:00:00', 'Montado.'), (1800, 1, 'FT', '2026-03-10 18:00:00', 'Faturado.');
insert into seg (segcod, segdes) values (1, 'ARROZ');
insert into sseg (ssegcod, ssegdes) select 500 + g, 'FARDO 6X5KG' from generate_series(0, 119) g;
insert into marcas (marcascod, marcasdes) values (1, 'TIO');
insert into gt (gtcod, gtlegenda) values (1, 'T18');
insert into pro (procod, prodes, proref, proqem, proembmaster, promarcascod, prosegcod, prossegcod)
  select 500 + g, 'PRODUTO ' || lpad(g::text, 3, '0'), 'REF' || (500 + g), 6, 6, 1, 1, 500 + g from generate_series(0, 119) g;
insert into est (estprocod, estempparcod, estend, estendresumido, est_agrupamento, estdispven)
  select 500 + g, 1, 'A-' || lpad((g % 60)::text, 2, '0'), 'A-' || lpad((g % 60)::text, 2, '0'), 0, 'S'
    from generate_series(0, 119) g;
insert into uve (uvecod, uveprocod, uveestprocod, uveestempparcod, uvessegcod, uvedes, uvetipo, uveun, uvemult, uvecom,
                 uvepesob, uvepesobruto, uvevol, uvevolume)
  select 500 + g, 500 + g, 500 + g, 1, 500 + g, 'FARDO', 'P', 'FD', 6, 'S', 30, 30, 0.05, 0.05 from generate_series(0, 119) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvplpgcod, pvppcod, pvtccod, pvopnfcod, pvcarcod, pvsta, pvca,
                pvvt, pvvltotal, pvvltotalate, pvvtatecar, pvdlanc, pvcadhorario, pvdtprog, pvobs, pvobsmap, pvobsped,
                pvobsmapa, pvcodrem)
  select 9300 + g, 1, 100 + g % 2, 50, 1, 1, 1, 520, 1800, 'MT', 'VE', 90, 90, 90, 90, '2026-03-09 10:00',
         '2026-03-09 10:00', '2026-03-09', 'Nota do pedido ' || g || ': entregar pela manha e conferir as caixas.',
         'Separar ' || g, 'Pedido ' || g, 'Mapa ' || g, 'OC-' || g
    from generate_series(1, 60) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvrcaparcod, pvplpgcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvca,
                pvvt, pvvltotal, pvvltotalate, pvdlanc, pvcadhorario, pvdtprog, pvobsped, pvobsmapa)
  values (9400, 1, 100, 50, 50, 1, 1, 1, 510, 'AA', 'VE', 1200, 1200, 1200, '2026-03-09 10:00', '2026-03-09 10:00',
          '2026-03-09', 'Pedido grande', 'Doca 2');
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuvessegcod, pviuvedes, pviuveun, pviuvemult,
                 pvivvate, pvivlven, pviqtde, pviqtdeate, pviqtdeatecar, pvivltotal)
  select 9300 + g, 1, s, 500 + (g * 3 + s) % 60, 500 + (g * 3 + s) % 60, 500 + (g * 3 + s) % 60, 'FARDO', 'FD', 6, 10, 10, 3, 3, 3, 30
    from generate_series(1, 60) g, generate_series(1, 3) s;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuvessegcod, pviuvedes, pviuveun, pviuvemult,
                 pvivvate, pvivlven, pviqtde, pviqtdeate, pviqtdeatecar, pvivltotal)
  select 9400, 1, g + 1, 500 + g, 500 + g, 500 + g, 'FARDO', 'FD', 6, 10, 10, 1, 1, 1, 10 from generate_series(0, 119) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfdlan, nfdtemi,
                nfpvcarcod, nfcarcod, nfpvcod, nfmotcod, nftranspcod, nfveicod, nftf, nfvc, nfvl, nfvp, nfvlpro,
                nfbcicms, nfvicms, nfpesob, nfpesol, nfpesobruto, nfobs)
  select 7300 + g, 1, 100 + g % 2, 7300 + g, '1', 510, 'FT', '2026-03-10', '2026-03-10', '2026-03-10',
         '2026-03-10 10:00', 1800, 1800, 9300 + g, 60, 60, 3, 'C', 90, 90, 90, 90, 90, 16.2, 90, 90, 90, ''
    from generate_series(1, 150) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfiuveun, nfipuveun, nfipuvemult, nfiqtde,
                 nfivt, nfi_val_vendido, nfivv, nfivlunit, nfivl, nfippcod, nfigtcod, nfigtcfopcod, nfigtcst, nfialiqicms,
                 nfigtmens)
  select 7300 + g, 500 + (g * 3 + s) % 60, 500 + (g * 3 + s) % 60, 500 + (g * 3 + s) % 60, 500 + (g * 3 + s) % 60, 'FD', 'FD', 6, 3, 30, 10,
         10, 10, 30, 9300 + g, 1, 5102, '000', 18, ''
    from generate_series(1, 150) g, generate_series(1, 3) s;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod)
  select 7300 + g, 1, 'CRC', 7300 + g, '1', 100 + g % 2, 7300 + g from generate_series(1, 150) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 7300 + g, 1, 1, 1, '2026-04-09', 90, 'A' from generate_series(1, 150) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfdlan, nfdtemi,
                nfpvcarcod, nfcarcod, nfpvcod, nfmotcod, nftranspcod, nfveicod, nftf, nfvc, nfvl, nfvp, nfvlpro,
                nfbcicms, nfvicms, nfpesob, nfpesol, nfpesobruto, nfobs)
  values (7001, 1, 100, 7001, '1', 510, 'FT', '2026-03-10', '2026-03-10', '2026-03-10', '2026-03-10 10:00', 1800, 1800,
          9400, 60, 60, 3, 'C', 600, 600, 600, 600, 600, 108, 1800, 1800, 1800,
          repeat('ENTREGAR PELA MANHA, PELO PORTAO LATERAL; CONFERIR A CARGA COM O ENCARREGADO. ', 6));
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfiuveun, nfipuveun, nfipuvemult, nfiqtde,
                 nfivt, nfi_val_vendido, nfivv, nfivlunit, nfivl, nfippcod, nfigtcod, nfigtcfopcod, nfigtcst, nfialiqicms,
                 nfigtmens)
  select 7001, 500 + g, 500 + g, 500 + g, 500 + g, 'FD', 'FD', 6, 1, 10, 10, 10, 10, 10, 9400, 1, 5102, '000', 18,
         'ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA CONFORME O REGULAMENTO DO ESTADO'
    from generate_series(0, 119) g;
insert into lote (lotecod, loteprocod, lotedes) select g, 500, 'LOTE ' || g from generate_series(1, 3) g;
insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfilotenfcod, nfiltprocod,
                     nfiltuvessegcod, nfiltid, nfiltclassificacao)
  select 7001, '1', 100, 1, 7001, 500, 500, g, 'LOTE ' || g from generate_series(1, 3) g;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod)
  values (7001, 1, 'CRC', 7001, '1', 100, 7001);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 7001, 1, g, 1, date '2026-03-10' + 30 * g, 50, 'A' from generate_series(1, 12) g;
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod)
  select nfempparcod, nfparcod, nfnum, nfserie, 'FT', '2026-03-10 08:00', 9 from nf;
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 2);
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf)
  select 1, c, 0, '1', '', 20 from unnest(array[2, 3, 4, 5, 7, 13, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29,
                                               30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 43]) c;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

struct Paginas : kv::test::BaseNotasImpressao {
    Paginas() : BaseNotasImpressao(QString::fromUtf8(kLongos))
    {
        FixaRelogio(QStringLiteral("2026-03-11 09:00:00-03"));
        LoginUsuario = QStringLiteral("ana");
        const auto escolha = kv::MostraEscolhaImpressora;
        kv::RegistraImpressao();
        kv::MostraEscolhaImpressora = escolha;
        kv::RegistraLayoutsNotaFiscal();
    }
    ~Paginas()
    {
        kv::LimpaRegistrosImpressao();
        LoginUsuario.clear();
    }
    // What the port received since the last call.
    QByteArray porta1()
    {
        const QByteArray r = recebido();
        QFile::remove(NaMesa(QStringLiteral("lpt1.prn")));
        return r;
    }
};

// The form a print sets its printer to, in lines: the page length it sends
// at its head (ESC C n), 0 when it sends none (the printer is then set to
// the pre-printed form by hand). The set-up codes are taken off.
int Formulario(QByteArray &saida)
{
    int comprimento = 0;
    qsizetype i = 0;
    while (i + 1 < saida.size() && saida[i] == '\x1b') {
        switch (saida[i + 1]) {
        case 'C':
            comprimento = i + 2 < saida.size() ? static_cast<unsigned char>(saida[i + 2]) : 0;
            i += 3;
            break;
        case 'x': case 'J': case '!': case '+': case '3':
            i += 3;
            break;
        default:  // ESC P, M, SI, DC2, 0, 2, O, 9
            i += 2;
            break;
        }
    }
    saida.remove(0, i);
    return comprimento;
}

// The lines of each page between form feeds (the count byte of a paper
// advance ESC J n is no form feed).
QList<int> LinhasPorPagina(const QByteArray &saida)
{
    QList<int> paginas{0};
    bool texto = false;
    for (qsizetype i = 0; i < saida.size(); ++i) {
        const char c = saida[i];
        if (c == '\x0c' && !(i >= 2 && saida[i - 2] == '\x1b' && saida[i - 1] == 'J')) {
            if (texto)
                ++paginas.last();
            paginas << 0;
            texto = false;
        } else if (c == '\n') {
            ++paginas.last();
            texto = false;
        } else if (c != '\r') {
            texto = true;
        }
    }
    if (texto)
        ++paginas.last();
    // What follows the last form feed: its line end only.
    if (paginas.size() > 1 && paginas.last() <= 1)
        paginas.removeLast();
    return paginas;
}

// Invoice 7001 with its observation, items' tax messages, lots, twelve
// instalments and the company's message, or with none of them (one
// instalment).
void OpcoesNota(Paginas &p, bool opcoes)
{
    p.tdb.exec(QStringLiteral(R"(
update nf set nfobs = case when %1 then repeat('ENTREGAR PELA MANHA, PELO PORTAO LATERAL; CONFERIR A CARGA. ', 7)
                            else '' end where nfnum = 7001;
update nfi set nfigtmens = case when %1 then 'ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA CONFORME O REGULAMENTO'
                                else '' end where nfinfcod = 7001;
update conf set confmensnf = case when %1 then 'DOCUMENTO EMITIDO POR EMPRESA OPTANTE PELO REGIME NORMAL. TROCAS '
                                  'SOMENTE COM A APRESENTACAO DESTA NOTA FISCAL.' else '' end;
update pv set pvobsnf = case when %1 then repeat('Entregar pela manha. ', 20) else '' end where pvcod = 9400;
delete from nfilote;
insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfilotenfcod, nfiltprocod,
                     nfiltuvessegcod, nfiltid, nfiltclassificacao)
  select 7001, '1', 100, 1, 7001, 500, 500, g, 'LOTE ' || g from generate_series(1, 3) g where %1;
delete from cprpg where cprpgcprcod = 7001;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 7001, 1, g, 1, date '2026-03-10' + 30 * g, 50, 'A' from generate_series(1, case when %1 then 12 else 1 end) g;
)")
                   .arg(opcoes ? QStringLiteral("true") : QStringLiteral("false")));
}

struct Caso {
    std::string nome;
    std::function<void(Paginas &)> prepara;  // the option that adds lines, when any
    std::function<void(Paginas &, const QString &porta)> imprime;
    int pagina = 0;         // the lines its layout gives a page (0: the form's)
    int minimoPaginas = 3;  // the document is long enough for these
};

// The page of the invoice layouts that set no page length: the last line
// their forms are printed to.
int PaginaNF(int codigo)
{
    switch (codigo) {
    case 16: return 89;
    case 19: return 82;
    case 30: return 81;
    default: return 0;
    }
}

// The invoice layouts, by their code. Layouts 2, 4 and 5 print each
// invoice (layout 4 each of its two copies) as one run on continuous paper,
// however long: they are not paged.
std::vector<Caso> CasosNotas()
{
    std::vector<Caso> casos;
    const int layouts[] = {3, 7, 13, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38,
                           40};
    for (const int codigo : layouts) {
        for (const bool opcoes : {false, true}) {
            casos.push_back(
                {"invoice layout " + std::to_string(codigo) + (opcoes ? " with notes, lots and instalments" : ""),
                 [codigo, opcoes](Paginas &p) {
                     p.tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo));
                     OpcoesNota(p, opcoes);
                 },
                 [](Paginas &p, const QString &porta) {
                     kv::DespachaNotaFiscal("1", "nfnum = 7001", "", "", "", u'S', porta, QString(), "", "", false,
                                            false);
                 },
                 PaginaNF(codigo)});
        }
    }
    return casos;
}

std::vector<Caso> Casos()
{
    std::vector<Caso> casos = CasosNotas();
    // The delivery lists, with and without the customers' contacts.
    for (const bool contatos : {false, true}) {
        const auto prepara = [contatos](Paginas &p) {
            p.tdb.exec(QStringLiteral("update conf set conf_imprromcontato = '%1'; update cli set clicontato = "
                                      "'COMPRADOR', clicontent = 'RECEBEDOR', clicontcob = 'COBRADOR'")
                           .arg(contatos ? 'S' : 'N'));
        };
        const std::string sufixo = contatos ? " with contacts" : "";
        casos.push_back({"delivery list, default layout" + sufixo, prepara,
                         [](Paginas &, const QString &porta) {
                             ImprimeRomaneio(QStringLiteral("nfpvcarcod in (1800) and "), porta, false);
                         },
                         61});
        casos.push_back({"delivery list, layout 1" + sufixo, prepara,
                         [](Paginas &, const QString &porta) {
                             kv::ImprimeRomaneioLayout1(QStringLiteral("nfpvcarcod in (1800) and "), porta, false);
                         },
                         55});
        casos.push_back({"delivery list of the print manager" + sufixo, prepara,
                         [](Paginas &p, const QString &porta) {
                             p.respostas = {porta};
                             ImprimeRomaneio(QStringLiteral(" and P_CARCOD = 1800 "));
                         },
                         61});
    }
    // The picking maps of the loading, with the summary and notes and
    // without them.
    const std::pair<const char *, std::function<void(const QString &)>> mapas[] = {
        {"default", [](const QString &p) { kv::ImprimeMapaSeparacao(1, 1800, QStringLiteral("()"), p, false); }},
        {"4", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout4(1, 1800, p, false); }},
        {"1", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout1(1, 1800, p, false); }},
        {"2", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout2(1, 1800, p, false); }},
        {"3", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout3(1, 1800, p, false); }},
        {"11", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout11(1, 1800, p, false); }},
    };
    for (const auto &[nome, imprime] : mapas) {
        for (const bool opcoes : {false, true}) {
            casos.push_back({std::string("picking map layout ") + nome + (opcoes ? " with summary and notes" : ""),
                             [opcoes](Paginas &p) {
                                 p.tdb.exec(QStringLiteral("update conf set confimpsummapsep = '%1', "
                                                           "confimpobsmapsep = '%1', confquebraend = '%1'")
                                                .arg(opcoes ? 'S' : 'N'));
                             },
                             [imprime](Paginas &, const QString &porta) { imprime(porta); }, 62});
        }
    }
    // The print manager's maps of the loading and of an order, with and
    // without address breaking.
    const std::pair<const char *, int> porPedido[] = {{"th_mapa_sep_ped_lay01", 62}, {"th_mapa_sep_ped_lay02", 62},
                                                       {"th_mapa_sep_ped_lay03", 60}, {"th_mapa_sep_ped_lay04", 62}};
    for (const auto &[layout, limite] : porPedido) {
        for (const bool quebra : {false, true}) {
            const QString nome = QString::fromLatin1(layout);
            casos.push_back({std::string("picking map ") + layout + (quebra ? " by address" : ""),
                             [quebra](Paginas &p) {
                                 p.tdb.exec(QStringLiteral("update conf set confquebraend = '%1'").arg(quebra ? 'S' : 'N'));
                             },
                             [nome](Paginas &p, const QString &porta) {
                                 p.respostas = {porta};
                                 if (nome.endsWith(u'1'))
                                     MapaSeparacaoLay01(QStringLiteral(" and P_CARCOD = 1800  and P_EMP = 1 "), QString());
                                 else
                                     kv::RotinaTexto(QStringLiteral("MAPA_SEP_PED"))(
                                         nome, kv::CondicaoGerImpr(QStringLiteral("P_PVCOD=9400")));
                             },
                             limite});
        }
    }
    // The sales order in its three layouts: a page holds the line end after
    // its form feed, the header's 13 lines, 28 items and, on the last, the
    // totals.
    for (const char *layout : {"pedido", "lay0002", "LAY0002"}) {
        casos.push_back({std::string("sales order ") + layout, [](Paginas &p) { OpcoesNota(p, true); },
                         [layout](Paginas &p, const QString &porta) {
                             p.respostas = {porta};
                             ImprimePedidoVenda(QString::fromLatin1(layout), QStringLiteral(" and P_PVCOD = 9400 "));
                         },
                         44});
    }
    // The invoice drafts in their eight layouts.
    const std::pair<const char *, std::function<void(const QString &, const QString &)>> rascunhos[] = {
        {"0001", [](const QString &s, const QString &p) { RascunhoLay0001(s, p, false, false); }},
        {"0002", [](const QString &s, const QString &p) { RascunhoLay0002(s, p, false, false); }},
        {"0003", [](const QString &s, const QString &p) { RascunhoLay0003(s, p, false, false); }},
        {"Quibera", [](const QString &s, const QString &p) { RascunhoQuibera(s, p, false, false); }},
        {"Bormia", [](const QString &s, const QString &p) { RascunhoBormia(s, p, false, false); }},
        {"Falquir", [](const QString &s, const QString &p) { RascunhoFalquir(s, p, false, false); }},
        {"Gundera", [](const QString &s, const QString &p) { RascunhoGundera(s, p, false, false); }},
        {"Soltema", [](const QString &s, const QString &p) { RascunhoSoltema(s, p, false); }},
    };
    for (const auto &[nome, imprime] : rascunhos) {
        for (const bool opcoes : {false, true}) {
            casos.push_back({std::string("invoice draft ") + nome + (opcoes ? " with notes and instalments" : ""),
                             [opcoes](Paginas &p) { OpcoesNota(p, opcoes); },
                             [imprime](Paginas &, const QString &porta) {
                                 imprime(SQLRascunho(QStringLiteral(" and P_NFCOD = 7001 "))
                                             + QStringLiteral(" Order by nfcarcod,nfparcod,nfnum "),
                                         porta);
                             },
                             // FALQUIR sends no set-up: its printer is set to
                             // the drafts' 66-line form beforehand.
                             QByteArray(nome) == "Falquir" ? 66 : 0});
        }
    }
    // The slips of the loading's instalments: the bank slips of each
    // bank, the trade bills of kinds 0 and 1 and the promissory notes, each
    // on its form (kinds 2 and 3 run on continuous forms without a form
    // feed: a bill is the form's length whatever its amount, as their own
    // test shows). The bills' amount takes three lines in words.
    for (const int banco : {1, 104, 237, 356, 399, 409}) {
        casos.push_back({"bank slip of bank " + std::to_string(banco),
                         [banco](Paginas &p) {
                             p.tdb.exec(QStringLiteral(
                                 "update tc set tctdoc = 'BO', tcban = %1 where tccod = 1; delete from bol2; "
                                 "insert into bol2 (bolcod, bolmulta, boljuros, boldiasprot, bollin1, bollin2, bollin3, "
                                 "bollin4, bollin5, bollin6) values (1, 0.02, 0.06, 5, 'NAO DISPENSAR MULTA E JUROS', "
                                 "'APOS O VENCIMENTO COBRAR MORA DIARIA', 'LINHA 3', 'NAO RECEBER APOS 30 DIAS', "
                                 "'SUJEITO A PROTESTO', 'LINHA 6')")
                                            .arg(banco));
                         },
                         [](Paginas &, const QString &porta) { kv::ImprimeBoletosCarregamento(1800, porta, false); }});
    }
    const std::pair<const char *, std::function<void(kv::SaidaImpressao &, const QString &, TDataSet *)>> titulos[] = {
        {"trade bill of kind 0",
         [](kv::SaidaImpressao &s, const QString &p, TDataSet *d) { kv::DuplicatasMarcadas(s, p, d, "chk", 0); }},
        {"trade bill of kind 1",
         [](kv::SaidaImpressao &s, const QString &p, TDataSet *d) { kv::DuplicatasMarcadas(s, p, d, "chk", 1); }},
        {"promissory note",
         [](kv::SaidaImpressao &s, const QString &p, TDataSet *d) { kv::NotasPromissoriasMarcadas(s, p, d, "chk", 0); }},
    };
    for (const auto &[nome, imprime] : titulos) {
        casos.push_back({nome, nullptr, [imprime](Paginas &, const QString &porta) {
                             // The receivables screen's rows.
                             auto parcelas = AbreConsulta(QStringLiteral(R"(
select 'X' as chk, cprpgcod as n, 777777.77 as valor, cprpgdvenc as dvenc, date '2026-03-10' as dlan, nfnum, nfvc,
       nfnum || '/' || cprpgcod as documento, nfnum || '/' || cprpgcod as cod_parcela_texto, cprcod,
       cprpgcod as cod_parcela, par.parcod, par.pardes, par.parcnpjcpf, par.parierg, cliruacob, clibaicob, clicepcob,
       clifonecob, mundes, munufsigla, 'CENTRO' as locdes, 1 as empcod, par.parcod as clicod, 50 as rcacod,
       'JOAO' as rcafan, cprpgdvenc as dtvenc
  from nf join cpr on cprnfcod = nfcod and cprempparcod = nfempparcod
  join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod
  join par on par.parcod = nfparcod join cli on cliparcod = par.parcod join mun on muncod = climuncodcob
 where nfpvcarcod = 1800 order by nfnum, cprpgcod)"));
                             kv::SaidaImpressao saida(porta, QString());
                             saida.Abre();
                             imprime(saida, porta, parcelas.get());
                             saida.Fecha();
                         }});
    }
    return casos;
}

// Prints the case and checks each of its pages against its form.
void ConfereFolhas(Paginas &p, const QString &porta, const Caso &caso)
{
    kv::ModalScript nenhumaMensagem;
    caso.imprime(p, porta);
    EXPECT_TRUE(nenhumaMensagem.shown().empty()) << nenhumaMensagem.last().text.toStdString();
    QByteArray saida = p.porta1();
    ASSERT_FALSE(saida.isEmpty());
    const int formulario = Formulario(saida);
    const int limite = caso.pagina > 0 && formulario > 0 ? std::min(caso.pagina, formulario)
                                                           : std::max(caso.pagina, formulario);
    ASSERT_GT(limite, 0) << "a page of no known length";
    const QList<int> linhas = LinhasPorPagina(saida);
    EXPECT_GE(linhas.size(), caso.minimoPaginas);
    for (qsizetype i = 0; i < linhas.size(); ++i)
        EXPECT_LE(linhas[i], limite) << "page " << i + 1 << " of " << linhas.size() << " on a form of "
                                     << formulario;
}

TEST(PaginasTexto, NoPageBetweenFormFeedsIsLongerThanItsForm)
{
    // One database for every layout: each case sets the options it prints.
    Paginas p;
    const QString porta = p.porta();
    for (const Caso &caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        if (caso.prepara)
            caso.prepara(p);
        ConfereFolhas(p, porta, caso);
    }
}

// The item capacity of a layout row is typed by whoever sets the layouts
// up: one larger than the items a page holds still breaks each page before
// its footer, within its form.
TEST(PaginasTexto, AnInvoiceCapacityLargerThanThePageHoldsStillBreaksWithinTheForm)
{
    Paginas p;
    p.tdb.exec(QStringLiteral("update el set elqinf = 99"));
    const QString porta = p.porta();
    for (const Caso &caso : CasosNotas()) {
        SCOPED_TRACE(caso.nome);
        caso.prepara(p);
        ConfereFolhas(p, porta, caso);
    }
}

} // namespace
