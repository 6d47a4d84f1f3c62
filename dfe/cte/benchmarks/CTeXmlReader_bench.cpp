// Reads a processed CT-e listing 5,000 NF-e (about 2 MB) 100 times and one
// listing 500 NF-e 1,000 times: the same number of NF-e either way, so a
// reader whose cost grows with the document's size alone takes as long for
// both. Reports both times and their ratio (large / small, near 1 when
// reading is linear), and the large document's reading against the bare
// libxml2 parse of the same text, measured in the same run.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <ctime>

namespace {

double segundosProcessador()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A processed CT-e whose infDoc lists `notas` NF-e, each with a transport
// unit, its seals and a cargo unit.
QString processado(int notas)
{
    QString docs;
    for (int i = 0; i < notas; ++i) {
        docs += QStringLiteral(
                    "<infNFe><chave>3524031144477700016155001%1100000456</chave><PIN>123456789</PIN>"
                    "<dPrev>2024-03-20</dPrev><infUnidTransp><tpUnidTransp>1</tpUnidTransp>"
                    "<idUnidTransp>ABC1D23</idUnidTransp><lacUnidTransp><nLacre>L%1A</nLacre></lacUnidTransp>"
                    "<lacUnidTransp><nLacre>L%1B</nLacre></lacUnidTransp><infUnidCarga><tpUnidCarga>1</tpUnidCarga>"
                    "<idUnidCarga>CONT%1</idUnidCarga><lacUnidCarga><nLacre>C%1</nLacre></lacUnidCarga>"
                    "<qtdRat>1.50</qtdRat></infUnidCarga><qtdRat>2.25</qtdRat></infUnidTransp></infNFe>")
                    .arg(i, 9, 10, QLatin1Char('0'));
    }
    const QString chave = QStringLiteral("35240311222333000181570010000001231123456785");
    return QStringLiteral(
               "<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte versao=\"4.00\" "
               "Id=\"CTe%1\"><ide><cUF>35</cUF><cCT>12345678</cCT><CFOP>6353</CFOP><natOp>FRETE</natOp><mod>57</mod>"
               "<serie>1</serie><nCT>123</nCT><dhEmi>2024-03-15T10:20:30-03:00</dhEmi><tpImp>1</tpImp>"
               "<tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi>"
               "<verProc>Kelvora</verProc><modal>01</modal><tpServ>0</tpServ><toma3><toma>0</toma></toma3></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>KELVORA</xNome></emit><vPrest><vTPrest>1.00</vTPrest>"
               "<vRec>1.00</vRec></vPrest><imp><ICMS><ICMS00><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS>"
               "<vICMS>0.12</vICMS></ICMS00></ICMS></imp><infCTeNorm><infCarga><proPred>PECAS</proPred><infQ>"
               "<cUnid>01</cUnid><tpMed>PESO</tpMed><qCarga>1.0000</qCarga></infQ></infCarga><infDoc>%2</infDoc>"
               "<infModal versaoModal=\"4.00\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal></infCTeNorm>"
               "</infCte></CTe><protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
               "<chCTe>%1</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
               "<digVal>ZHY=</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protCTe></cteProc>")
        .arg(chave, docs);
}

// CPU seconds of `vezes` readings of the text, each into a new document.
double lerVezes(const QString &xml, int vezes, int notas)
{
    const double t0 = segundosProcessador();
    for (int i = 0; i < vezes; ++i) {
        cte::TCTe c;
        cte::TCTeXmlReader leitor(&c);
        leitor.Arquivo = xml;
        leitor.LerXml();
        if (c.infCTeNorm.infDoc.infNFe.Count() != notas)
            throw std::runtime_error("documento lido pela metade");
    }
    return segundosProcessador() - t0;
}

double analisarVezes(const QString &xml, int vezes)
{
    const double t0 = segundosProcessador();
    for (int i = 0; i < vezes; ++i) {
        const QByteArray texto = xml.toUtf8();
        xmlDocPtr doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    return segundosProcessador() - t0;
}

void BM_CTeXmlReaderLinear(benchmark::State &state)
{
    const QString grande = processado(5000);
    const QString pequeno = processado(500);
    double segundosGrande = 0;
    double segundosPequeno = 0;
    double segundosBase = 0;
    double segundosBasePequeno = 0;
    for (auto _ : state) {
        segundosGrande += lerVezes(grande, 100, 5000);
        segundosPequeno += lerVezes(pequeno, 1000, 500);
        segundosBase += analisarVezes(grande, 100);
        segundosBasePequeno += analisarVezes(pequeno, 1000);
    }
    state.counters["mb_do_grande"] = static_cast<double>(grande.toUtf8().size()) / (1024.0 * 1024.0);
    state.counters["s_5000_x100"] = segundosGrande;
    state.counters["s_500_x1000"] = segundosPequeno;
    state.counters["razao_grande_sobre_pequeno"] = segundosGrande / segundosPequeno;
    state.counters["razao_leitura_sobre_libxml2"] = segundosGrande / segundosBase;
    // The same ratio of the bare parse: what the larger text costs the
    // machine (caches) before any reading.
    state.counters["razao_libxml2_grande_sobre_pequeno"] = segundosBase / segundosBasePequeno;
}

BENCHMARK(BM_CTeXmlReaderLinear)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
