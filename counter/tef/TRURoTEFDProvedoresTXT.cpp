/*
 * Builds each exchange-file back-end from one table of defaults: every constructor passes its type
 * to padroes, which finds the matching entry and hands it to the base's DefinePadroes. The search
 * is linear, so a duplicated type would only ever yield its first entry, and a type with no entry
 * raises ERURoTEFDErro. The last back-end also gets its manager path at construction. It adds a
 * line to CRT and CNF requests before the base finishes them.
 */
#include "counter/tef/TRURoTEFDProvedoresTXT.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/util/Texto.h"

namespace {

// Each provider's name and files as its manager installs them on Windows.
const TRURoTEFDPadroesTXT Padroes[] = {
    {gpTefDial, "TEF_DIAL",
     R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.001)",
     R"(C:\TEF_DIAL\resp\intpos.sts)", R"(C:\TEF_DIAL\req\intpos.tmp)",
     R"(C:\TEF_DIAL\tef_dial.exe)"},
    {gpTefDisc, "TEF_Disc",
     R"(C:\TEF_Disc\req\intpos.001)", R"(C:\TEF_Disc\resp\intpos.001)",
     R"(C:\TEF_Disc\resp\intpos.sts)", R"(C:\TEF_Disc\req\intpos.tmp)",
     R"(C:\TEF_Disc\tef_Disc.exe)"},
    {gpHiperTef, "HiperTEF",
     R"(C:\HiperTEF\req\IntPos.001)", R"(C:\HiperTEF\resp\IntPos.001)",
     R"(C:\HiperTEF\resp\IntPos.sts)", R"(c:\HiperTEF\req\IntPos.tmp)",
     R"(C:\HiperTEF\HiperTEF.exe)"},
    {gpTefGpu, "TEF_GPU",
     R"(C:\TEF_GPU\req\intpos.001)", R"(C:\TEF_GPU\resp\intpos.001)",
     R"(C:\TEF_GPU\resp\intpos.sts)", R"(C:\TEF_GPU\req\intpos.tmp)",
     R"(C:\TEF_GPU\GPU.exe)"},
    {gpGoodCard, "GoodCard",
     R"(C:\good\getreq.dat)", R"(C:\good\getresp.dat)",
     R"(C:\good\getstat.dat)", R"(C:\good\gettemp.dat)",
     R"(C:\good\GETGoodMed.exe)"},
    {gpFoxWin, "FwTEF",
     R"(C:\FwTEF\req\intpos.001)", R"(C:\FwTEF\rsp\intpos.001)",
     R"(C:\FwTEF\rsp\intpos.sts)", R"(C:\FwTEF\req\intpos.tmp)",
     R"(C:\FwTEF\bin\FwTEF.exe)"},
    {gpPetrocard, "PetroCard",
     R"(C:\CardTech\req\intpos.001)", R"(C:\CardTech\resp\intpos.001)",
     R"(C:\CardTech\resp\intpos.sts)", R"(C:\CardTech\req\intpos.tmp)",
     R"(C:\CardTech\sac.exe)"},
    {gpCrediShop, "CrediShop",
     R"(C:\tef_cshp\req\intpos.001)", R"(C:\tef_cshp\resp\intpos.001)",
     R"(C:\tef_cshp\resp\intpos.sts)", R"(C:\tef_cshp\req\intpos.tmp)",
     R"(C:\tef_cshp\vpos_tef.exe)"},
    {gpConvCard, "ConvCard",
     R"(C:\ger_convenio\tx\crtsol.001)", R"(C:\ger_convenio\rx\crtsol.001)",
     R"(C:\ger_convenio\rx\crtsol.ok)", R"(C:\ger_convenio\tx\crtsol.tmp)",
     R"(C:\ger_convcard\convcard.exe)"},
    {gpCliSiTefModular, "CliSiTefModular",
     R"(C:\Client\req\intpos.001)", R"(C:\Client\resp\intpos.001)",
     R"(C:\Client\resp\intpos.sts)", R"(C:\Client\req\intpos.tmp)",
     R"(C:\Client\ClientSiTef.exe)"},
    {gpTefDirecao, "TEF_Direcao",
     R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.001)",
     R"(C:\TEF_DIAL\resp\intpos.sts)", R"(C:\TEF_DIAL\req\intpos.tmp)",
     R"(C:\DPOS8\Bin\GPDirecao.exe)"},
    {gpTefElgin, "TEF_Elgin",
     R"(C:\Cliente\req\intpos.001)", R"(C:\Cliente\resp\intpos.001)",
     R"(C:\Cliente\resp\intpos.sts)", R"(C:\Cliente\req\intpos.tmp)",
     R"(C:\ELGIN\TEFPassivo\E1_TEFPay_Passivo.exe)"},
    {gpTefAuttar, "TEFAuttar",
     R"(C:\Auttar_TefIP\req\intpos.001)", R"(C:\Auttar_TefIP\resp\intpos.001)",
     R"(C:\Auttar_TefIP\resp\intpos.sts)", R"(C:\Auttar_TefIP\req\intpos.tmp)",
     nullptr},
};

// The search runs in table order and returns a reference into the static array, which lives for
// the whole program, so the reference stays valid whatever the caller keeps it for.
const TRURoTEFDPadroesTXT &padroes(TRURoTEFDTipo tipo)
{
    for (const TRURoTEFDPadroesTXT &p : Padroes)
        if (p.Tipo == tipo)
            return p;
    // Every constructor in this file asks for a type that has an entry, so none of them reaches
    // this throw; the message joins the fixed text with NomeTipo of the type.
    throw ERURoTEFDErro(QStringLiteral("Sem padrões para ") + NomeTipo(tipo));
}

} // namespace

TRURoTEFDDial::TRURoTEFDDial(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpTefDial));
}

TRURoTEFDDisc::TRURoTEFDDisc(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpTefDisc));
}

TRURoTEFDHiper::TRURoTEFDHiper(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpHiperTef));
}

TRURoTEFDGpu::TRURoTEFDGpu(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpTefGpu));
}

TRURoTEFDGoodCard::TRURoTEFDGoodCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpGoodCard));
}

TRURoTEFDFoxWin::TRURoTEFDFoxWin(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpFoxWin));
}

TRURoTEFDPetroCard::TRURoTEFDPetroCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpPetrocard));
}

TRURoTEFDCrediShop::TRURoTEFDCrediShop(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpCrediShop));
}

TRURoTEFDConvCard::TRURoTEFDConvCard(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpConvCard));
}

TRURoTEFDCliSitefModular::TRURoTEFDCliSitefModular(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpCliSiTefModular));
}

TRURoTEFDDirecao::TRURoTEFDDirecao(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpTefDirecao));
}

TRURoTEFDElgin::TRURoTEFDElgin(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    DefinePadroes(padroes(gpTefElgin));
}

TRURoTEFDAuttar::TRURoTEFDAuttar(TRURoTEFD *AOwner)
    : TRURoTEFDClassTXT(AOwner)
{
    // The table gives no manager program for this type, so SetGPExeName after DefinePadroes
    // supplies one from the environment.
    DefinePadroes(padroes(gpTefAuttar));
    SetGPExeName(ProgramaGerentePadrao());
}

QString TRURoTEFDAuttar::ProgramaGerentePadrao()
{
    // Example: with ProgramFiles(x86) set to C:\Program Files (x86), the result is that folder
    // joined with the fixed suffix, then mapped by CaminhoTEF. An unset or blank variable trims to
    // empty and moves on to the next choice.
    QString pasta = kv::aparar(qEnvironmentVariable("ProgramFiles(x86)"));
    if (pasta.isEmpty())
        pasta = kv::aparar(qEnvironmentVariable("ProgramFiles"));
    if (pasta.isEmpty())
        return kv::CaminhoTEF(R"(C:\Program Files (x86)\Auttar\IntegradorTEF-IP.exe)");
    return kv::CaminhoTEF(pasta + QString::fromLatin1(R"(\Auttar\IntegradorTEF-IP.exe)"));
}

void TRURoTEFDAuttar::FinalizarRequisicao()
{
    VerificarIniciouRequisicao();
    const QString header = Req()->Header();
    if ((header == QLatin1String("CRT") || header == QLatin1String("CNF")) &&
        Owner()->RespostasPendentes()->Count() > 0)
        Req()->Conteudo.GravaInformacao(99, 0, QStringLiteral("1"));
    // The line is written before the base call so it is already in the request content when the
    // base finishes the request.
    TRURoTEFDClassTXT::FinalizarRequisicao();
}
