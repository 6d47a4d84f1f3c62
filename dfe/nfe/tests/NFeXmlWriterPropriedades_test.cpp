// Invoices of random but plausible content, drawn from a fixed seed: every
// document the writer builds either passes the official schema or carries,
// for each refusal of the schema, an alert naming the element concerned. A
// document refused without a word would reach the authority unannounced.
//
// KV_SEMENTE_NFE and KV_NOTAS_NFE replay another seed or count.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>

using namespace nfeteste;

namespace {

// Deterministic source of test data. Every draw comes from the one mt19937_64 seeded here, so the
// same seed and the same order of calls rebuild the same invoices; adding or removing a single
// draw anywhere shifts every invoice after it.
class Gerador
{
public:
    explicit Gerador(quint64 semente) : m_rng(semente) {}

    // Half the invoices keep to plain names and the usual situations, so
    // that the schema's acceptance is exercised as much as its refusals.
    bool exotica = true;

    // Inclusive at both ends, since uniform_int_distribution is a closed range. For example,
    // entre(0, 9) can yield any of ten digits.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rng); }
    // Returns true with probability p. It consumes generator state even when p is 0 or 1.
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    template <typename T>
    const T &um(std::initializer_list<T> lista)
    {
        // Picks one element uniformly through entre(0, size - 1). The reference points into the
        // list's backing array, which lasts only until the end of the caller's statement, so each
        // caller copies or uses it in that same statement.
        return *(lista.begin() + entre(0, int(lista.size()) - 1));
    }

    // Cents between the two amounts.
    kv::DecimalFixo valor(int minimo, int maximo)
    {
        // Draws whole cents and makes each cent 100 raw units. For example, valor(1, 50) draws 100
        // to 5000 cents, so 1234 cents becomes raw 123400.
        return kv::DecimalFixo::deBruto(qint64(entre(minimo * 100, maximo * 100)) * 100);
    }

    // Names, streets and descriptions in several scripts, with symbols,
    // control characters and now and then more than the field holds.
    QString texto()
    {
        // Pools of words by script. texto draws each part from one pool, with weights set by the
        // thresholds below.
        static const char16_t *const latim[] = {u"Comercial", u"Alfa", u"Distribuidora", u"Ltda", u"Rua", u"das",
                                                u"Flores", u"Centro", u"Parafuso", u"Sextavado", u"Caixa", u"Norte"};
        static const char16_t *const acentos[] = {u"São", u"João", u"Ação", u"Peças", u"Açúcar", u"Café",
                                                  u"Pão", u"Árvore", u"Ñandú", u"Über", u"Grão-Pará"};
        static const char16_t *const cirilico[] = {u"Торговый", u"дом", u"Москва", u"Иван"};
        static const char16_t *const cjk[] = {u"山田", u"太郎", u"商店", u"東京", u"株式会社"};
        static const char16_t *const simbolos[] = {u"—", u"°", u"™", u"€", u"½", u"&", u"<", u">", u"\"", u"'",
                                                   u"ª", u"º", u"\u00a0", u"№", u"✓", u"😀", u"  "};
        static const char16_t *const controles[] = {u"\b", u"\u0001", u"\u001f", u"\u007f", u"\t", u"\n",
                                                    u"\r\n", u"\uFFFE", u"\uFFFF", u"\u001b"};
        // Picks one entry of a pool uniformly and converts the UTF-16 literal to a QString.
        auto de = [&](const auto &lista) {
            return QString::fromUtf16(lista[entre(0, int(std::size(lista)) - 1)]);
        };
        QString r;
        // In exotic mode, 5% of texts get 12 to 20 parts, which is where a text can exceed the
        // field's length. Otherwise exotic texts get 1 to 5 parts and plain ones 2 to 5.
        const int partes = exotica && chance(0.05) ? entre(12, 20) : entre(exotica ? 1 : 2, 5);
        for (int i = 0; i < partes; ++i) {
            // Plain mode draws 0 to 69, so only the Latin and accented pools (thresholds 45 and
            // 70) can be reached. Exotic mode draws 0 to 99, giving 45% Latin, 25% accented, and
            // 8% each for Cyrillic, CJK and symbols, with 6% control characters.
            const int tipo = exotica ? entre(0, 99) : entre(0, 69);
            QString parte;
            if (tipo < 45)
                parte = de(latim);
            else if (tipo < 70)
                parte = de(acentos);
            else if (tipo < 78)
                parte = de(cirilico);
            else if (tipo < 86)
                parte = de(cjk);
            else if (tipo < 94)
                parte = de(simbolos);
            else
                parte = de(controles);
            // One join in five has no space, so words and symbols also run together.
            if (!r.isEmpty() && chance(0.8))
                r += QLatin1Char(' ');
            r += parte;
        }
        return r;
    }

    // A text of that many digits, for codes that are only digits.
    QString digitos(int n)
    {
        // n of 0 gives an empty text. Each digit 0 to 9 is added to u'0', giving '0' to '9'.
        QString r;
        for (int i = 0; i < n; ++i)
            r += QChar(u'0' + entre(0, 9));
        return r;
    }

private:
    // Shared by every draw of every invoice in a run.
    std::mt19937_64 m_rng;
};

// A product and a percentage, rounded as written.
kv::DecimalFixo vezes(kv::DecimalFixo a, kv::DecimalFixo b)
{
    // Both raw values carry the scale, so a single division by Escala brings the product back to
    // one scale before rounding.
    return comoEscrito(kv::DecimalFixo::deBruto(a.bruto() * b.bruto() / kv::DecimalFixo::Escala));
}

kv::DecimalFixo pct(kv::DecimalFixo base, kv::DecimalFixo taxa)
{
    // Divides by 100 more than vezes, so the rate is read as a percentage. For example, base 100
    // and taxa 18 give 18.
    return comoEscrito(kv::DecimalFixo::deBruto(base.bruto() * taxa.bruto() / (100 * kv::DecimalFixo::Escala)));
}

TdfMotivoDesoneracaoICMS motivo(Gerador &g, std::initializer_list<const char *> codigos)
{
    bool ok = false;
    // Picks one of the given codes at random and converts it with StrToMotDesICMS; each case of
    // icmsNormal passes only the reasons it allows.
    return StrToMotDesICMS(ok, QString::fromLatin1(g.um(codigos)));
}

// ICMS of the normal regime and the single-phase situations, with the
// blocks each situation may carry switched on at random.
void icmsNormal(Gerador &g, TICMS &i, kv::DecimalFixo base)
{
    // Situations drawn for every plain invoice and for 90% of exotic ones.
    static const TCSTIcms comuns[] = {cst00,     cst10,     cst20,     cst30,     cst40,     cst41,    cst50,
                                      cst51,     cst60,     cst70,     cst90,     cstPart10, cstPart90, cstRep41,
                                      cstRep60,  cst02,     cst15,     cst53,     cst61};
    // Rarer values, including the empty one. Those without a case of their own fall to the default
    // branch of the switch below.
    static const TCSTIcms raros[] = {cstVazio, cst45, cst80, cst81, cst91, cstICMSSN, cst01, cst12,
                                     cst13,    cst14, cst21, cst72, cst73, cst74,     cstPart20};
    i.CST = !g.exotica || g.chance(0.9) ? comuns[g.entre(0, int(std::size(comuns)) - 1)] : raros[g.entre(0, int(std::size(raros)) - 1)];
    // Both determination modes are drawn from their whole enum range, whatever the situation.
    i.modBC = static_cast<TdfDeterminacaoBaseIcms>(g.entre(0, 3));
    i.modBCST = static_cast<TdfDeterminacaoBaseIcmsST>(g.entre(0, 6));

    // Own ICMS: base, optional reduction, rate and value. For example, base 100 with pRedBC 10
    // gives vBC 90, and at a rate of 18 gives vICMS 16.20.
    auto propria = [&](bool reducao) {
        i.vBC = base;
        if (reducao) {
            i.pRedBC = g.um({kv::DecimalFixo(10), kv::DecimalFixo::deBruto(333300), kv::DecimalFixo(60)});
            i.vBC = comoEscrito(base - pct(base, i.pRedBC));
        }
        i.pICMS = g.um({kv::DecimalFixo(4), kv::DecimalFixo(7), kv::DecimalFixo(12), kv::DecimalFixo(18),
                        kv::DecimalFixo::deBruto(205000)});
        i.vICMS = pct(i.vBC, i.pICMS);
    };
    // A base, a 2% rate and its value; now and then one of the three zero,
    // which leaves out a tag the schema takes only with the others.
    auto doisPorCento = [&](kv::DecimalFixo &vBase, kv::DecimalFixo &p, kv::DecimalFixo &v, kv::DecimalFixo sobre,
                            bool algumZero) {
        vBase = sobre;
        p = kv::DecimalFixo(2);
        v = pct(vBase, p);
        // Three times in ten, exactly one of base, rate or value is zeroed, chosen through a
        // pointer to it.
        if (algumZero && g.chance(0.3))
            *g.um<kv::DecimalFixo *>({&vBase, &p, &v}) = kv::DecimalFixo();
    };
    auto fcp = [&](bool algumZero) {
        // Falls back to the item's base when no own ICMS base was set, as in CST 90 without
        // propria.
        doisPorCento(i.vBCFCP, i.pFCP, i.vFCP, i.vBC.ehZero() ? base : i.vBC, algumZero);
    };
    // Half the time pMVAST is set to 40, so base 100 gives vBCST 140 and vICMSST 25.20. Otherwise
    // whatever pMVAST already holds is used.
    auto st = [&] {
        if (g.chance(0.5))
            i.pMVAST = kv::DecimalFixo(40);
        i.vBCST = comoEscrito(base + pct(base, i.pMVAST));
        i.pICMSST = kv::DecimalFixo(18);
        i.vICMSST = pct(i.vBCST, i.pICMSST);
    };
    auto fcpst = [&](bool algumZero) {
        // Same fallback as fcp, but on the ST base.
        doisPorCento(i.vBCFCPST, i.pFCPST, i.vFCPST, i.vBCST.ehZero() ? base : i.vBCST, algumZero);
    };
    auto deson = [&](std::initializer_list<const char *> motivos) {
        // Relief is 7% of the base. The reason comes from the list each case allows, and
        // indDeduzDeson may also be drawn as empty.
        i.vICMSDeson = pct(base, kv::DecimalFixo(7));
        i.motDesICMS = motivo(g, motivos);
        i.indDeduzDeson = g.um({indExNenhum, indExSim, indExNao});
    };
    auto stDeson = [&] {
        i.vICMSSTDeson = pct(base, kv::DecimalFixo(3));
        i.motDesICMSST = motivo(g, {"3", "9", "12"});
    };
    // Retained ST: pST is zero in 30% of cases, the substitute's value appears half the time, and
    // the retained FCP appears 30% of the time.
    auto retido = [&](bool algumZero) {
        i.vBCSTRet = base;
        i.pST = g.chance(0.7) ? kv::DecimalFixo(18) : kv::DecimalFixo();
        if (g.chance(0.5))
            i.vICMSSubstituto = pct(base, kv::DecimalFixo(12));
        i.vICMSSTRet = pct(base, kv::DecimalFixo(6));
        if (g.chance(0.3))
            doisPorCento(i.vBCFCPSTRet, i.pFCPSTRet, i.vFCPSTRet, base, algumZero);
    };
    auto efetivo = [&] {
        if (g.chance(0.3)) {
            i.pRedBCEfet = kv::DecimalFixo(10);
            // Base 100 gives vBCEfet 90 and vICMSEfet 16.20.
            i.vBCEfet = comoEscrito(base - pct(base, i.pRedBCEfet));
            i.pICMSEfet = kv::DecimalFixo(18);
            i.vICMSEfet = pct(i.vBCEfet, i.pICMSEfet);
        }
    };
    auto partilha = [&] {
        i.pBCOp = kv::DecimalFixo(g.um({50, 100}));
        // In 5% of cases UFST is left empty.
        i.UFST = g.chance(0.95) ? QString::fromLatin1(g.um({"SP", "MG", "RJ", "PR"})) : QString();
    };

    // Each case fills only the blocks its situation may carry, and chance decides the optional
    // ones.
    switch (i.CST) {
    case cst00:
        propria(false);
        if (g.chance(0.3))
            fcp(false);
        break;
    case cst10:
    case cstPart10:
        // cst10 never reduces its base; cstPart10 reduces it half the time.
        propria(i.CST == cstPart10 && g.chance(0.5));
        if (g.chance(0.3))
            fcp(false);
        st();
        if (g.chance(0.3))
            fcpst(false);
        // Sharing of the operation is always present for cstPart10, and appears in 10% of plain
        // cst10 items.
        if (i.CST == cstPart10 || g.chance(0.1))
            partilha();
        if (g.chance(0.1))
            stDeson();
        if (i.CST == cstPart10 && g.chance(0.2))
            deson({"9", "10", "11"});
        break;
    case cst20:
    case cstPart20:
        propria(true);
        if (g.chance(0.3))
            fcp(false);
        if (g.chance(0.3))
            deson({"3", "9", "12"});
        break;
    case cst30:
        st();
        if (g.chance(0.3))
            fcpst(false);
        if (g.chance(0.3))
            deson({"6", "7", "9"});
        break;
    case cst40:
    case cst41:
    case cst50:
        if (g.chance(0.4))
            deson({"1", "3", "4", "5", "6", "7", "8", "9", "10", "11", "16", "90"});
        break;
    case cst51:
        if (g.chance(0.2))
            i.modBC = dbiNenhum;
        propria(g.chance(0.3));
        if (g.chance(0.5)) {
            i.pDif = kv::DecimalFixo(g.um({33, 100}));
            i.vICMSOp = i.vICMS;
            i.vICMSDif = pct(i.vICMSOp, i.pDif);
            // Deferral leaves only the difference as ICMS. For example, vICMSOp 18 with pDif 33
            // gives vICMSDif 5.94 and vICMS 12.06.
            i.vICMS = i.vICMSOp - i.vICMSDif;
        }
        if (g.chance(0.2))
            fcp(false);
        if (g.chance(0.2)) {
            i.pFCPDif = kv::DecimalFixo(100);
            i.vFCPDif = pct(base, kv::DecimalFixo(2));
        }
        break;
    case cst60:
    case cstRep41:
    case cstRep60:
        if (g.chance(0.8))
            retido(true);
        // Destination ST values only for the two pass-on situations, never for cst60.
        if (i.CST != cst60) {
            i.vBCSTDest = base;
            i.vICMSSTDest = pct(base, kv::DecimalFixo(4));
        }
        efetivo();
        break;
    case cst70:
        propria(true);
        if (g.chance(0.3))
            fcp(false);
        st();
        if (g.chance(0.3))
            fcpst(false);
        if (g.chance(0.3))
            deson({"3", "9", "12"});
        if (g.chance(0.1))
            stDeson();
        break;
    case cst90:
    case cstPart90:
        if (g.chance(0.6))
            propria(g.chance(0.3));
        // Deferral here needs a positive own base, and unlike cst51 it leaves vICMS unchanged.
        if (i.CST == cst90 && i.vBC > kv::DecimalFixo() && g.chance(0.2)) {
            i.pDif = kv::DecimalFixo(50);
            i.vICMSOp = i.vICMS;
            i.vICMSDif = pct(i.vICMSOp, i.pDif);
        }
        if (g.chance(0.3))
            fcp(true);
        if (g.chance(0.15)) {
            i.pFCPDif = kv::DecimalFixo(100);
            i.vFCPDif = pct(base, kv::DecimalFixo(2));
        }
        if (g.chance(0.6))
            st();
        if (g.chance(0.3))
            fcpst(true);
        if (g.chance(0.2)) {
            if (i.CST == cst90)
                deson({"3", "9", "12"});
            else
                deson({"9", "10", "11"});
        }
        if (i.CST == cstPart90 || g.chance(0.1))
            partilha();
        if (i.CST == cst90 && g.chance(0.1))
            stDeson();
        break;
    case cst02:
    case cst15:
    case cst53:
    case cst61:
        // Monophasic: a quantity of 1 to 500 at a fixed ad rem rate. The same quantity, rate and
        // value are then copied into the retention and retained groups.
        i.qBCMono = kv::DecimalFixo(g.entre(1, 500));
        i.adRemICMS = kv::DecimalFixo::deBruto(12300);
        i.vICMSMono = vezes(i.qBCMono, i.adRemICMS);
        i.qBCMonoReten = i.qBCMono;
        i.adRemICMSReten = i.adRemICMS;
        i.vICMSMonoReten = i.vICMSMono;
        if (g.chance(0.3)) {
            i.pRedAdRem = kv::DecimalFixo(10);
            i.motRedAdRem = g.um({mraTransporteColetivo, mraOutros});
        }
        i.vICMSMonoOp = i.vICMSMono;
        i.pDif = g.chance(0.5) ? kv::DecimalFixo(100) : kv::DecimalFixo::deBruto(15000);
        // The deferred value is pDif percent of the operation's value.
        i.vICMSMonoDif = pct(i.vICMSMonoOp, i.pDif);
        i.qBCMonoRet = i.qBCMono;
        i.adRemICMSRet = i.adRemICMS;
        i.vICMSMonoRet = i.vICMSMono;
        break;
    // Any other situation, including the rare ones above, gets own ICMS with no reduction.
    default:
        propria(false);
        break;
    }
}

void icmsSimples(Gerador &g, TICMS &i, kv::DecimalFixo base)
{
    // CSOSN is drawn from enum values 1 to 10. Exotic invoices leave it empty 3% of the time.
    i.CSOSN = !g.exotica || g.chance(0.97) ? static_cast<TCSOSNIcms>(g.entre(1, 10)) : csosnVazio;
    i.modBC = static_cast<TdfDeterminacaoBaseIcms>(g.entre(0, 3));
    i.modBCST = static_cast<TdfDeterminacaoBaseIcmsST>(g.entre(0, 6));
    // Base 100 gives vBCST 135 and vICMSST 24.30. FCP on ST is added 30% of the time.
    auto st = [&] {
        i.pMVAST = kv::DecimalFixo(35);
        i.vBCST = comoEscrito(base + pct(base, i.pMVAST));
        i.pICMSST = kv::DecimalFixo(18);
        i.vICMSST = pct(i.vBCST, i.pICMSST);
        if (g.chance(0.3)) {
            i.vBCFCPST = i.vBCST;
            i.pFCPST = kv::DecimalFixo(2);
            i.vFCPST = pct(i.vBCST, i.pFCPST);
        }
    };
    auto credito = [&] {
        i.pCredSN = kv::DecimalFixo::deBruto(25600);
        // The credit is computed on the item's base at the fixed pCredSN rate.
        i.vCredICMSSN = pct(base, i.pCredSN);
    };
    // CSOSN values without a case get nothing beyond the determination modes.
    switch (i.CSOSN) {
    case csosn101:
        credito();
        break;
    case csosn201:
        st();
        credito();
        break;
    case csosn202:
    case csosn203:
        st();
        break;
    case csosn500:
        if (g.chance(0.8)) {
            i.vBCSTRet = base;
            i.pST = kv::DecimalFixo(18);
            i.vICMSSTRet = pct(base, kv::DecimalFixo(6));
        }
        break;
    case csosn900:
        if (g.chance(0.5)) {
            i.vBC = base;
            i.pICMS = kv::DecimalFixo(12);
            i.vICMS = pct(base, i.pICMS);
        }
        if (g.chance(0.5))
            st();
        if (g.chance(0.5))
            credito();
        break;
    default:
        break;
    }
}

void pisCofins(Gerador &g, TDetCollectionItem &item)
{
    const kv::DecimalFixo base = item.prod.vProd;
    TPIS &p = item.imposto.PIS;
    TCOFINS &c = item.imposto.COFINS;
    // PIS and COFINS situations are drawn independently, so they may disagree; the branches below
    // follow the PIS situation only.
    p.CST = static_cast<TCSTPis>(g.entre(0, pis99));
    c.CST = static_cast<TCSTCofins>(g.entre(0, cof99));
    // pis03 is always quantity-based. Situations from pis49 upward become quantity-based three
    // times in ten.
    const bool quantidade = p.CST == pis03 || (p.CST >= pis49 && g.chance(0.3));
    if (quantidade) {
        p.qBCProd = c.qBCProd = item.prod.qCom;
        p.vAliqProd = kv::DecimalFixo::deBruto(1200);
        c.vAliqProd = kv::DecimalFixo::deBruto(5500);
        p.vPIS = vezes(p.qBCProd, p.vAliqProd);
        c.vCOFINS = vezes(c.qBCProd, c.vAliqProd);
    } else if (!(p.CST >= pis04 && p.CST <= pis09)) {
        p.vBC = c.vBC = base;
        p.pPIS = kv::DecimalFixo::deBruto(16500);
        c.pCOFINS = kv::DecimalFixo::deBruto(76000);
        p.vPIS = pct(base, p.pPIS);
        c.vCOFINS = pct(base, c.pCOFINS);
    }
}

void novoItemAleatorio(Gerador &g, TNFe &n, bool simples)
{
    TDetCollectionItem &item = *n.det.Add();
    TProd &p = item.prod;
    // Set after Add, so items are numbered from 1 in insertion order.
    p.nItem = n.det.Count();
    // One code in twenty is free text instead of "P" followed by digits.
    p.cProd = g.chance(0.95) ? QStringLiteral("P") + g.digitos(g.entre(1, 8)) : g.texto();
    p.cEAN = g.chance(0.7) ? QStringLiteral("SEM GTIN") : QStringLiteral("7891000315507");
    p.cEANTrib = p.cEAN;
    p.xProd = g.texto();
    p.NCM = g.um({"84713012", "22030000", "61091000", "39269090"});
    p.SetCFOP(QString::fromLatin1(g.um({"5102", "5405", "6102", "5949"})));
    p.uCom = p.uTrib = QString::fromLatin1(g.um({"UN", "KG", "CX", "PC", "LT"}));
    // A count of 1 to 2000 times one of three raw steps, so quantities vary in their fractional
    // digits.
    p.qCom = p.qTrib = kv::DecimalFixo::deBruto(qint64(g.entre(1, 2000)) * g.um({10000, 5000, 1250}));
    // The unit price is drawn from 0.01 to 5000.00.
    p.vUnCom = p.vUnTrib = g.entre(1, 500000) / 100.0;
    p.vProd = comoEscrito(kv::DecimalFixo::deDouble(p.vUnCom * p.qCom.paraDouble()));
    // A product that rounds to zero is raised to raw 100, so every item keeps a positive value.
    if (p.vProd.ehZero())
        p.vProd = kv::DecimalFixo::deBruto(100);
    if (g.chance(0.15))
        p.vFrete = g.valor(1, 50);
    if (g.chance(0.15))
        p.vDesc = comoEscrito(kv::DecimalFixo::deBruto(p.vProd.bruto() / 10));
    if (g.chance(0.05))
        p.vOutro = g.valor(1, 20);
    if (g.chance(0.2))
        item.infAdProd = g.texto();

    TICMS &icms = item.imposto.ICMS;
    // Origin is drawn from enum values 0 to 8. Exotic invoices leave it empty 3% of the time.
    icms.orig = !g.exotica || g.chance(0.97) ? static_cast<TOrigemMercadoria>(g.entre(0, 8)) : oeVazio;
    // One item in twenty of a Simples issuer still takes normal-regime ICMS.
    if (simples && g.chance(0.95))
        icmsSimples(g, icms, p.vProd);
    else
        icmsNormal(g, icms, p.vProd);
    // Runs after vProd is final, because it takes its base from there.
    pisCofins(g, item);
}

void preencherAleatoria(Gerador &g, TNFe &n)
{
    // The first draw of each invoice decides whether its texts and codes may be exotic.
    g.exotica = g.chance(0.5);
    const int modelo = g.chance(0.7) ? 55 : 65;
    // Sets up the shared base for the model. The fields below then overwrite parts of it.
    preencherBase(n, modelo);
    TIde &ide = n.ide;
    ide.nNF = g.entre(1, 999999999);
    ide.serie = g.entre(0, 999);
    ide.cNF = g.chance(0.5) ? 0 : g.entre(1, 99999998);
    ide.natOp = g.texto();
    ide.tpAmb = g.chance(0.5) ? taProducao : taHomologacao;

    TEmit &e = n.emit_;
    // Normal regime is listed twice, so it is drawn 2 times in 5.
    e.CRT = g.um({crtRegimeNormal, crtRegimeNormal, crtSimplesNacional, crtSimplesExcessoReceita, crtMEI});
    e.xNome = g.texto();
    e.xFant = g.chance(0.5) ? g.texto() : QString();
    e.enderEmit.xLgr = g.texto();
    e.enderEmit.nro = g.chance(0.8) ? QString::number(g.entre(1, 9999)) : g.texto();
    e.enderEmit.xCpl = g.chance(0.4) ? g.texto() : QString();
    e.enderEmit.xBairro = g.texto();

    // The recipient is always filled on model 55 and on 30% of model 65. For model 65 it is reset
    // to a fixed CPF with ie9.
    if (modelo == 55 || g.chance(0.3)) {
        TDest &d = n.dest;
        if (modelo == 65) {
            d = TDest();
            d.CNPJCPF = QStringLiteral("12345678909");
            d.indIEDest = ie9;
        }
        d.xNome = g.texto();
        // Model 55 always gets an address; model 65 gets one half the time.
        if (modelo == 55 || g.chance(0.5)) {
            TEnderDest &en = d.enderDest;
            en.xLgr = g.texto();
            en.nro = g.chance(0.8) ? QString::number(g.entre(1, 9999)) : g.texto();
            en.xCpl = g.chance(0.4) ? g.texto() : QString();
            en.xBairro = g.texto();
            en.cMun = 3509502;
            en.xMun = QStringLiteral("CAMPINAS");
            en.UF = QStringLiteral("SP");
            if (g.exotica && g.chance(0.2)) {
                en.cPais = g.um({1058, 1600, 2267, 1234});
                en.xPais = g.texto();
            }
        }
        if (g.chance(0.2))
            d.email = g.texto();
    }

    // Only Simples Nacional and MEI use the Simples ICMS; the revenue-excess regime takes the
    // normal path.
    const bool simples = e.CRT == crtSimplesNacional || e.CRT == crtMEI;
    // 3% of invoices get 200 to 990 items. Of the rest, 20% get 6 to 60 and the others 1 to 5; the
    // second chance is drawn only when the first fails.
    const int itens = g.chance(0.03) ? g.entre(200, 990) : g.chance(0.2) ? g.entre(6, 60) : g.entre(1, 5);
    for (int i = 0; i < itens; ++i)
        novoItemAleatorio(g, n, simples);

    TTransp &t = n.transp;
    t.modFrete = static_cast<TdfModalidadeFrete>(g.entre(0, 5));
    if (modelo == 55 && g.chance(0.4)) {
        t.transporta.CNPJCPF = QStringLiteral("46377222000129");
        t.transporta.xNome = g.texto();
        t.transporta.xEnder = g.texto();
        t.transporta.xMun = g.texto();
        t.transporta.UF = QStringLiteral("SP");
    }
    if (modelo == 55 && g.chance(0.3)) {
        for (int i = g.entre(1, 3); i > 0; --i) {
            TVolCollectionItem &v = *t.vol.Add();
            v.qVol = g.entre(1, 50);
            v.esp = g.texto();
            v.marca = g.chance(0.5) ? g.texto() : QString();
            v.pesoL = g.valor(1, 500);
            v.pesoB = v.pesoL + kv::DecimalFixo(1);
        }
    }
    if (g.chance(0.3))
        n.infAdic.infCpl = g.texto();

    // Totals come first, because billing and payments take vNF from them.
    somarTotais(n);
    const kv::DecimalFixo total = n.total.ICMSTot.vNF;
    if (modelo == 55 && g.chance(0.2)) {
        n.cobr.fat.nFat = g.chance(0.9) ? g.digitos(6) : g.texto();
        n.cobr.fat.vOrig = n.cobr.fat.vLiq = total;
        TDupCollectionItem &dup = *n.cobr.dup.Add();
        dup.nDup = QStringLiteral("001");
        dup.dVenc = QDateTime(QDate(2024, 4, 15), QTime(0, 0));
        dup.vDup = total;
    }
    const int pagamentos = g.entre(1, 3);
    kv::DecimalFixo restante = total;
    for (int i = 0; i < pagamentos; ++i) {
        const kv::DecimalFixo parte =
            i + 1 == pagamentos ? restante : comoEscrito(kv::DecimalFixo::deBruto(restante.bruto() / 2));
        restante -= parte;
        // Created with "0", then vPag is overwritten with the part just computed.
        TpagCollectionItem &p = novoPagamento(n, g.um({fpDinheiro, fpCartaoCredito, fpCartaoDebito, fpPixDinamico,
                                                      fpBoletoBancario, fpOutro}),
                                              "0");
        p.vPag = parte;
        if (p.tPag == fpOutro)
            p.xPag = g.texto();
        // Card integration data is present on 70% of card payments.
        if ((p.tPag == fpCartaoCredito || p.tPag == fpCartaoDebito) && g.chance(0.7)) {
            p.tpIntegra = g.um({tpi1, tpi2});
            p.CNPJ = QStringLiteral("10440482000154");
            p.tBand = bc01;
            p.cAut = g.chance(0.8) ? g.digitos(8) : g.texto();
        }
    }
}

// The element names a schema message is about: the element it reports and
// the ones it expected there.
QSet<QString> nomesDoErro(const QString &erro)
{
    // Captures either a namespace-qualified name "{...}name" or "Element 'name'". For example,
    // "Element '{ns}vBC': ... Expected is ( {ns}pICMS )" yields vBC and pICMS, so both the
    // reported and the expected elements count.
    static const QRegularExpression nome(QStringLiteral("\\{[^}]*\\}([A-Za-z0-9_]+)|Element '([A-Za-z0-9_]+)'"));
    QSet<QString> r;
    for (auto it = nome.globalMatch(erro); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An empty first group means the second alternative matched.
        r.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    return r;
}

// The tag of each alert line of the default template.
QSet<QString> tagsDosAlertas(const QStringList &alertas)
{
    // For example, "TAG:%TAGNIVEL% ID:#1/vIBSEstCred(Valor ...) - ..." yields vIBSEstCred. Lines
    // in any other form are ignored.
    static const QRegularExpression tag(QStringLiteral("^TAG:%TAGNIVEL% ID:[^/]*/([^(]*)\\("));
    QSet<QString> r;
    for (const QString &a : alertas) {
        const QRegularExpressionMatch m = tag.match(a);
        if (m.hasMatch())
            r.insert(m.captured(1));
    }
    return r;
}

quint64 deAmbiente(const char *nome, quint64 padrao)
{
    bool ok = false;
    // An unset, empty or non-numeric variable falls back to padrao.
    const quint64 v = qEnvironmentVariable(nome).toULongLong(&ok);
    return ok ? v : padrao;
}

TEST(NFeXmlWriterPropriedades, EveryRandomInvoiceIsValidOrAlertsTheElementsTheSchemaRefuses)
{
    fixarFusoHorario();
    const quint64 semente = deAmbiente("KV_SEMENTE_NFE", 20261212);
    const int notas = int(deAmbiente("KV_NOTAS_NFE", 150));
    // The seed and count are printed and recorded, so a failing run can be replayed through the
    // variables.
    std::cout << "semente " << semente << ", " << notas << " notas" << std::endl;
    RecordProperty("semente", std::to_string(semente));
    RecordProperty("notas", notas);

    // One generator serves all invoices. Invoice k therefore depends on every earlier draw, and
    // replaying it needs the same seed and at least k + 1 invoices.
    Gerador g(semente);
    int validas = 0, itens = 0, falhas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    for (int k = 0; k < notas; ++k) {
        TNFe n;
        preencherAleatoria(g, n);
        itens += n.det.Count();
        TNFeXmlWriter w(&n);
        paraSchema(w);
        // A writer that reports failure stops the whole test.
        ASSERT_TRUE(w.GerarXml());
        const QString xml = w.Document()->GetXml();
        const QStringList erros = errosDeSchema(xml);
        // A document that passes the schema needs no alerts.
        if (erros.isEmpty()) {
            ++validas;
            continue;
        }
        const QSet<QString> alertadas = tagsDosAlertas(w.ListaDeAlertas);
        QStringList semAlerta;
        for (const QString &erro : erros) {
            // An error is covered when any name it mentions, reported or expected, matches an
            // alerted tag.
            if (!nomesDoErro(erro).intersects(alertadas))
                semAlerta.append(erro);
        }
        // Every invoice with an unannounced refusal is counted, but only the first five are
        // reported. Thanks to the short circuit, falhas rises only on such invoices.
        if (!semAlerta.isEmpty() && ++falhas <= 5)
            ADD_FAILURE() << "nota " << k << " (semente " << semente << "): recusada sem alerta:\n"
                          << semAlerta.join(QLatin1Char('\n')).toStdString() << "\nalertas:\n"
                          << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    std::cout << validas << " de " << notas << " válidas no schema, " << itens << " itens, " << ms << " ms"
              << std::endl;
    // falhas counts invoices, not schema errors.
    EXPECT_EQ(falhas, 0);
    // The generator must keep producing documents the schema accepts, or the
    // property above says nothing about them.
    EXPECT_GT(validas, notas / 5);
}

} // namespace
