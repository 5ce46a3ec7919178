// KYR_htmlsupport: HTML pages from templates with replacements an application supplies
// (THtmlProducer), character entities, a default page head and foot, the body of a page as
// plain text, the word count of HTML text, the path of a web address and URL
// percent-coding.
//
// The module keeps no state of its own; a producer is used by one thread at a time.
#pragma once

#include "KYR_htmlsupport_entities.h"
#include "KYR_htmlsupport_page.h"
#include "KYR_htmlsupport_producer.h"
#include "KYR_htmlsupport_webtext.h"
