#pragma once
// The parties of a freight document: issuer, consignor, dispatcher,
// receiver, recipient and the service taker of the CT-e OS and of the
// simplified CT-e, with their addresses.
//
// The model's conventions (here and in every CT-e model header): one class
// per XML group, fields named after the tags; texts are QString (empty = not
// informed); money and quantities kv::DecimalFixo (four decimals held
// whatever the XML writes); other decimals double; dates, date-times and
// times QDateTime, a null one meaning "not informed" (a time alone lies on
// the zero date); enumerations start at their first ordinal unless a
// default is given. Groups are members, created and freed with their owner;
// list items are owned by their list.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QString>

namespace cte {

// The address of rem, exped, receb, dest, toma and ide.toma4.
class TEndereco
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
    int cPais = 0;
    QString xPais;
};

// The issuer's address and the GTV-e origin and destination: a telephone
// instead of a country.
class TEnderEmit
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
    QString fone;
};

// Collection place of the consignor and delivery place of the recipient, as
// the earlier layouts had them; nothing fills or writes them today.
class TLocColeta
{
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
};

class TLocEnt : public TLocColeta
{
};

class TEmit
{
public:
    // The issuer's CNPJ (a reader also takes a CPF here).
    QString CNPJ;
    QString IE;
    QString IEST;
    QString xNome;
    QString xFant;
    TEnderEmit enderEmit;
    TCRTCTe CRT{};
    QString ISUFEmit;
};

// CNPJCPF holds digits only; its length (14 or 11) decides the tag written.
class TRem
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderReme;
    QString email;
    TLocColeta locColeta;
};

class TExped
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderExped;
    QString email;
};

class TReceb
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderReceb;
    QString email;
};

class TDest
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    QString ISUF;
    TEndereco enderDest;
    QString email;
    TLocEnt locEnt;
};

// The service taker of the CT-e OS and of the simplified CT-e.
class TToma
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
    Ttoma toma{};
    TindIEDest indIEToma{};
};

} // namespace cte
