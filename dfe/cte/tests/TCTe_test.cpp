// The CT-e document model: a new document holds every group and list of
// the layout, empty and at its defaults; items come with their own lists;
// groups of one class owned twice are distinct objects; a filled document
// gives back all it took.

#include "dfe/cte/TCTe.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// Live allocations of the whole test program, so a document that keeps
// anything after it is freed shows up in an ordinary run (an
// AddressSanitizer build reports the same as a leak).
namespace {
// The replaced operator new raises this counter once per allocation and the replaced operator
// delete lowers it once per non-null pointer. It is atomic so allocations on any thread are
// counted without a data race.
std::atomic<long long> alocacoesVivas{0};
} // namespace

// This replaces the global single-object allocation for the whole test binary; the default array
// forms call this one, so they are counted too.
void *operator new(std::size_t tamanho)
{
    // A zero-byte request must still yield a distinct non-null pointer, and malloc(0) may return
    // null, which would be mistaken for failure, so 0 becomes 1.
    void *p = std::malloc(tamanho ? tamanho : 1);
    // Raising std::bad_alloc keeps the contract of the replaceable operator new, which must never
    // return null.
    if (!p)
        throw std::bad_alloc();
    ++alocacoesVivas;
    return p;
}

void operator delete(void *p) noexcept
{
    // Deleting null is a no-op and must not lower the count, or the balance check at the end would
    // drift below the baseline.
    if (p) {
        --alocacoesVivas;
        std::free(p);
    }
}

// Sized deallocation forwards to the unsized form, so each freed block lowers the counter exactly
// once whichever form the compiler picks.
void operator delete(void *p, std::size_t) noexcept
{
    ::operator delete(p);
}

using namespace cte;

namespace {

TEST(TCTe, ANewDocumentHasEveryGroupAndListPresentEmptyAndAtItsDefaults)
{
    // The document is const and default-constructed, so every list read below reflects the
    // constructor alone.
    const TCTe c;
    const TInfCTeNorm &norm = c.infCTeNorm;
    // A list that was pre-filled by the constructor, or that gained an entry when it was read,
    // would show a nonzero count here.
    for (const int tamanho :
         {c.autXML.Count(), c.infCteCompLista.Count(), c.det.Count(), c.infCarga.infQ.Count(), c.cobr.dup.Count(),
          c.pgtoVinc.pgto.Count(), c.detGTV.infEspecie.Count(), c.detGTV.infVeiculo.Count(),
          c.infModal.rodo.veic.Count(), c.infModal.aereo.peri.Count(), c.infModal.aquav.detCont.Count(),
          c.ide.infPercurso.Count(), c.ide.gCompraGov.refDFeAnt.Count(), c.compl_.fluxo.pass.Count(),
          c.compl_.ObsCont.Count(), c.compl_.ObsFisco.Count(), c.vPrest.Comp.Count(), norm.infCarga.infQ.Count(),
          norm.infDoc.infNF.Count(), norm.infDoc.infNFe.Count(), norm.infDoc.infOutros.Count(),
          norm.infDoc.infDCe.Count(), norm.docAnt.emiDocAnt.Count(), norm.seg.Count(), norm.rodo.occ.Count(),
          norm.rodo.valePed.Count(), norm.rodo.veic.Count(), norm.rodo.lacRodo.Count(), norm.rodo.moto.Count(),
          norm.aereo.natCarga.cInfManu.Count(), norm.aereo.peri.Count(), norm.aquav.balsa.Count(),
          norm.aquav.detCont.Count(), norm.ferrov.ferroEnv.Count(), norm.ferrov.detVag.Count(), norm.peri.Count(),
          norm.veicNovos.Count(), norm.cobr.dup.Count(), norm.infServVinc.infCTeMultimodal.Count(),
          norm.infDocRef.Count(), norm.infGTVe.Count()})
        EXPECT_EQ(tamanho, 0);

    // Deep groups read without creating anything.
    EXPECT_EQ(c.ide.toma4.enderToma.xMun, QString());
    // Numeric address fields (municipality, postal code, country) start at 0.
    EXPECT_EQ(c.rem.enderReme.cMun, 0);
    EXPECT_EQ(c.rem.enderReme.CEP, 0);
    EXPECT_EQ(c.rem.enderReme.cPais, 0);
    // Times and dates start as null values, not as midnight or an epoch.
    EXPECT_TRUE(c.compl_.Entrega.noInter.hIni.isNull());
    EXPECT_TRUE(norm.rodoOS.veic.prop.CNPJCPF.isEmpty());
    EXPECT_EQ(c.imp.vTotDFe, 0.0);
    EXPECT_EQ(c.imp.IBSCBS.gIBSCBS.gCBS.gALCZFMCBS.vTribRegCBS, 0.0);
    // Fixed-decimal tax fields start at zero, checked through ehZero rather than a double
    // comparison.
    EXPECT_TRUE(c.imp.ICMS.ICMS00.vBC.ehZero());
    EXPECT_TRUE(c.ide.dhEmi.isNull());
    EXPECT_EQ(c.protCTe.Gerador.ListaDeAlertas, QStringList());

    // The defaults the layout gives, through the codes they are written as.
    EXPECT_EQ(IndicadorToStr(c.ide.indGlobalizado), QStringLiteral("0"));
    EXPECT_EQ(IndicadorToStr(norm.infCteSub.indAlteraToma), QStringLiteral("0"));
    EXPECT_EQ(IndicadorToStr(c.infCteSub.indAlteraToma), QStringLiteral("0"));
    // A delivery starts at "no date set" and "no time set", not at "none".
    EXPECT_EQ(tpPerToStr(c.compl_.Entrega.TipoData), QStringLiteral("0"));
    EXPECT_EQ(tpHorToStr(c.compl_.Entrega.TipoHora), QStringLiteral("0"));
    EXPECT_EQ(tomaToStr(c.toma.toma), QStringLiteral("0"));
    // indIEToma starts at the value written "1", not at the first enumerator.
    EXPECT_EQ(indIEDestToStr(c.toma.indIEToma), QStringLiteral("1"));
    EXPECT_EQ(tpCTeToStr(c.ide.tpCTe), QStringLiteral("0"));
    // CRT and classDuto start at values written as empty text; the conversion tests show that
    // empty text reads back as ordinal 0 for both.
    EXPECT_EQ(CRTCTeToStr(c.emit_.CRT), QString());
    EXPECT_EQ(classDutoToStr(norm.duto.classDuto), QString());
}

TEST(TCTe, ItemsComeWithTheirOwnListsDownTheTree)
{
    TCTe c;
    // New appends an item and returns it; the list keeps ownership, and the test never deletes the
    // pointer.
    TInfNFCollectionItem *nf = c.infCTeNorm.infDoc.infNF.New();
    EXPECT_EQ(nf->infUnidTransp.Count(), 0);
    EXPECT_EQ(nf->infUnidCarga.Count(), 0);
    // Each nested item brings its own empty lists, so this chain reaches four levels deep without
    // any setup.
    TinfUnidTranspCollectionItem *unidade = nf->infUnidTransp.New();
    unidade->lacUnidTransp.New()->nLacre = QStringLiteral("L1");
    unidade->infUnidCarga.New()->lacUnidCarga.New()->nLacre = QStringLiteral("L2");

    TdetContCollectionItem *conteiner = c.infCTeNorm.aquav.detCont.New();
    EXPECT_EQ(conteiner->lacre.Count(), 0);
    EXPECT_EQ(conteiner->infDoc.infNF.Count(), 0);
    EXPECT_EQ(conteiner->infDoc.infNFe.Count(), 0);

    TdetCollectionItem *item = c.det.New();
    EXPECT_EQ(item->Comp.Count(), 0);
    EXPECT_EQ(item->infNFe.Count(), 0);
    EXPECT_EQ(item->infDocAnt.Count(), 0);
    item->infDocAnt.New()->infNFeTranspParcial.New()->chNFe = QStringLiteral("N1");

    // The two entries keep their insertion order, which is why index 1 below reads back as "99".
    c.infCTeNorm.aereo.natCarga.cInfManu.New()->cInfManu = cim02;
    c.infCTeNorm.aereo.natCarga.cInfManu.New()->cInfManu = cim99;
    // Add appends just as New does and also returns the new item.
    c.infCTeNorm.infCarga.infQ.Add()->tpMed = QStringLiteral("PESO");
    c.infCTeNorm.seg.Add();
    c.infCTeNorm.infDoc.infNFe.Add();

    // Read back by position through the owning lists.
    EXPECT_EQ(c.infCTeNorm.infDoc.infNF[0]->infUnidTransp[0]->lacUnidTransp[0]->nLacre, QStringLiteral("L1"));
    // Reading back through operator[] at each level confirms that every New placed its item in the
    // list it was called on.
    EXPECT_EQ(c.infCTeNorm.infDoc.infNF[0]->infUnidTransp[0]->infUnidCarga[0]->lacUnidCarga[0]->nLacre,
              QStringLiteral("L2"));
    EXPECT_EQ(c.det[0]->infDocAnt[0]->infNFeTranspParcial[0]->chNFe, QStringLiteral("N1"));
    EXPECT_EQ(cInfManuToStr(c.infCTeNorm.aereo.natCarga.cInfManu[1]->cInfManu), QStringLiteral("99"));
    EXPECT_EQ(c.infCTeNorm.infCarga.infQ[0]->tpMed, QStringLiteral("PESO"));
    EXPECT_EQ(c.infCTeNorm.seg.Count(), 1);
    EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.Count(), 1);
}

TEST(TCTe, GroupsOfOneClassOwnedTwiceAreDistinctObjects)
{
    TCTe c;
    // These groups are of the same classes as groups inside infCTeNorm (infCarga, rodo, aquav,
    // cobr, infCteSub) and as destino.
    c.infCarga.proPred = QStringLiteral("SIMPLIFICADO");
    c.infModal.rodo.RNTRC = QStringLiteral("11111111");
    c.infModal.aquav.nViag = QStringLiteral("V1");
    c.cobr.fat.nFat = QStringLiteral("F1");
    c.infCteSub.chCte = QStringLiteral("K1");
    c.origem.xMun = QStringLiteral("ORIGEM");
    c.compl_.ObsCont.New()->xTexto = QStringLiteral("contribuinte");
    c.compl_.ObsFisco.New()->xTexto = QStringLiteral("fisco");

    // Writing to the top-level groups left their counterparts empty, so each owner holds its own
    // instance rather than a shared one.
    EXPECT_TRUE(c.infCTeNorm.infCarga.proPred.isEmpty());
    EXPECT_TRUE(c.infCTeNorm.rodo.RNTRC.isEmpty());
    EXPECT_TRUE(c.infCTeNorm.aquav.nViag.isEmpty());
    EXPECT_TRUE(c.infCTeNorm.cobr.fat.nFat.isEmpty());
    EXPECT_TRUE(c.infCTeNorm.infCteSub.chCte.isEmpty());
    EXPECT_TRUE(c.destino.xMun.isEmpty());
    // ASSERT stops the test before [0] is read from a list that may be empty.
    ASSERT_EQ(c.compl_.ObsCont.Count(), 1);
    ASSERT_EQ(c.compl_.ObsFisco.Count(), 1);
    EXPECT_EQ(c.compl_.ObsCont[0]->xTexto, QStringLiteral("contribuinte"));
    EXPECT_EQ(c.compl_.ObsFisco[0]->xTexto, QStringLiteral("fisco"));
}

TEST(TCTe, CurrencyFieldsHoldFourDecimalPlaces)
{
    TCTe c;
    // 0.123456 is kept with four decimals, 0.1235; printing six places pads it to 0.123500, which
    // shows the fifth and sixth digits were not stored.
    c.infCTeNorm.duto.vTar = kv::DecimalFixo::deDouble(0.123456);
    EXPECT_EQ(c.infCTeNorm.duto.vTar.paraTexto(6), QStringLiteral("0.123500"));
    // 320.56789 rounds at the fourth decimal to 320.5679.
    c.infCTeNorm.infCarga.infQ.Add()->qCarga = kv::DecimalFixo::deDouble(320.56789);
    EXPECT_EQ(c.infCTeNorm.infCarga.infQ[0]->qCarga.paraTexto(4), QStringLiteral("320.5679"));
}

// Lists filled at several levels, each text on the heap.
void preencher(TCTe &c)
{
    // Each call builds a fresh string from the number, so every field filled below holds its own
    // heap block.
    const auto t = [](int i) { return QStringLiteral("texto %1").arg(i); };
    // Three rounds, each filling lists at several depths: top level, inside infCTeNorm, and inside
    // items of items.
    for (int i = 0; i < 3; ++i) {
        c.autXML.New()->CNPJCPF = t(i);
        c.compl_.ObsCont.New()->xTexto = t(i);
        c.vPrest.Comp.New()->xNome = t(i);
        TInfNFeCollectionItem *nfe = c.infCTeNorm.infDoc.infNFe.Add();
        nfe->chave = t(i);
        TinfUnidTranspCollectionItem *u = nfe->infUnidTransp.New();
        u->lacUnidTransp.New()->nLacre = t(i);
        u->infUnidCarga.New()->lacUnidCarga.New()->nLacre = t(i);
        TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
        emi->idDocAnt.New()->idDocAntPap.New()->nDoc = t(i);
        c.infCTeNorm.rodo.veic.New()->prop.xNome = t(i);
        TdetContCollectionItem *conteiner = c.infCTeNorm.aquav.detCont.New();
        conteiner->lacre.New()->nLacre = t(i);
        conteiner->infDoc.infNFe.New()->chave = t(i);
        c.infCTeNorm.ferrov.ferroEnv.New()->enderFerro.xLgr = t(i);
        c.infCTeNorm.infGTVe.New()->Comp.New()->xComp = t(i);
        TdetCollectionItem *item = c.det.New();
        item->Comp.New()->xNome = t(i);
        item->infNFe.New()->infUnidCarga.New()->idUnidCarga = t(i);
        item->infDocAnt.New()->infNFeTranspParcial.New()->chNFe = t(i);
        c.infModal.aquav.detCont.New()->lacre.New()->nLacre = t(i);
        c.pgtoVinc.pgto.New()->idTransacao = t(i);
    }
    // The generator's alert list is filled as well, so it too must be released when the document
    // is destroyed.
    c.protCTe.Gerador.RegistrarAlerta(QStringLiteral("X"), QStringLiteral("Y"), t(9), t(10));
}

TEST(TCTe, AFilledDocumentGivesBackEverythingItTook)
{
    // One round first: what Qt sets up once for itself is not ours.
    {
        // This first document is built and destroyed before the baseline is taken, so allocations
        // that Qt makes once and keeps are already counted in it.
        auto c = std::make_unique<TCTe>();
        preencher(*c);
    }
    // The baseline after one complete build-and-destroy cycle; a second identical cycle must end
    // at the same value.
    const long long antes = alocacoesVivas.load();
    {
        auto c = std::make_unique<TCTe>();
        preencher(*c);
        // More than 100 live allocations while the document exists show that the filling really
        // reached the heap, so the equality check below is not vacuous.
        EXPECT_GT(alocacoesVivas.load(), antes + 100);
    }
    // Any item, list or string still held after the document is freed leaves the counter above the
    // baseline.
    EXPECT_EQ(alocacoesVivas.load(), antes);
}

} // namespace
